// CoverageHtml.h - the coverage of a run or of merged files as HTML: a table of each group
// of behaviours with their counts, those never reached marked; on a page of its own
// (`vovsim coverage --html`) and as a section of the run's report.
#pragma once

#include <string>

#include "Coverage.h"

namespace vovsim {

// The section: the totals, then one table per group (in a <details> that opens on those
// with behaviours never reached).
std::string CoverageTableHtml(const CoverageData &c);
// A whole page of the section, written through SafeFiles; false with *error.
bool WriteCoverageHtml(const std::string &path, const CoverageData &c, std::string *error);

// The report of `vovsim run --report --coverage` shows the run's coverage: the runner
// hands it here before writing the report, and the report asks for its section ("" when
// the run counted none).
void SetReportCoverage(const CoverageData &c);
std::string ReportCoverageSection();

}  // namespace vovsim
