#!/usr/bin/env python3
"""Validates scenario files against the JSON Schema of the scenario language.

    validate_scenarios.py SCHEMA FILE.yaml... [--refused FILE.yaml...]

Every file before --refused must be valid, every file after it must be refused. The
files are read as the runner reads them: every scalar as text (so `on` stays the word
and `12:00` is not a number), which the schema accepts wherever a number may stand.
Exit status 0 when all is as expected, 1 otherwise.
"""
import json
import sys

import jsonschema
import yaml


class TextLoader(yaml.SafeLoader):
    """A YAML loader that resolves no scalar: everything is a string, as in the runner."""


TextLoader.yaml_implicit_resolvers = {}


def load(path):
    with open(path, encoding="utf-8") as f:
        return yaml.load(f, Loader=TextLoader)


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[0], encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    expect_valid = True
    ok = True
    checked = 0
    for path in argv[1:]:
        if path == "--refused":
            expect_valid = False
            continue
        errors = sorted(validator.iter_errors(load(path)), key=lambda e: [str(p) for p in e.path])
        checked += 1
        if expect_valid and errors:
            ok = False
            for e in errors:
                where = "/".join(str(p) for p in e.path)
                print(f"{path}: {where}: {e.message[:300]}", file=sys.stderr)
        elif not expect_valid and not errors:
            ok = False
            print(f"{path}: the schema accepts it, but it is malformed", file=sys.stderr)
    print(f"validate_scenarios: {checked} files checked" + ("" if ok else ", problems found"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
