#!/usr/bin/env bash
# Fails when a C or C++ source is not formatted with the project's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.c' | grep -v -E '^(build|third_party)/' || true)
[ -z "$files" ] && exit 0
clang-format --dry-run -Werror $files
