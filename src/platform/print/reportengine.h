#pragma once
// The layout engine: a report definition and its rows become a document of
// pages (pagemodel.h). Nothing is painted here.
//
// Bands flow down the page from the top margin. When the next band does not
// fit above the page footer a new page begins, with the page header and the
// column header again; the page footer prints at the bottom of every page.
// A report without rows still gives one page (headers, title, summary and
// footer). Sums add the rows whose detail band printed; a detail band that
// its beforePrint event leaves out does not count.
// A stretching element grows its band by the height it gains; elements
// below it are not moved.

#include "platform/print/pagemodel.h"
#include "platform/print/reportdefinition.h"

//
// A report of at most HeldPagesLimit pages is laid out whole. A longer one
// holds no pages: the document keeps the definition and its rows and lays
// them out again, one page at a time, whenever it is shown, printed or
// saved (PageDocument::stream), so its memory does not grow with its
// pages. The definition's events and formatters then run after the layout
// returns: they capture by value.

constexpr int HeldPagesLimit = 64;

PageDocument layoutReport(const ReportDefinition& definition, const ReportRows& rows = {});
// Rows read from the feed on every pass (a long report's statement run
// again), so that they are not held either. A failure to read them fails
// the pass that reads them.
PageDocument layoutReportFromFeed(const ReportDefinition& definition, const ReportRowFeed& feed);
