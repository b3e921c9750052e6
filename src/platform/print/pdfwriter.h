#pragma once
// PDF files of the page model, drawn with cairo's PDF surface and shaped by
// pango. Pango hands cairo every glyph cluster with the characters it
// stands for, so the text of the PDF reads back as printed: the tone marks
// and vowels a Thai face draws with shifted glyphs, and sara am, come back
// as the characters of the page model.
//
// The report engine placed every text with Qt's metrics (fonts.h), so a
// text is broken into lines by Qt's text layout exactly as the engine
// measured it, each line at Qt's position; pango draws each line as one run
// and aligns it by the width it draws. Lines, frames, bars and pictures are
// vector paths and images as QPainter paints them (renderer.h).

#include "platform/print/pagemodel.h"

class Progress;
class QIODevice;
class QString;

// Writes every page of document, one PDF page each of the document's
// paper, into device (open for writing). False when cairo fails, a failed
// write to the device included, or when progress was asked to stop (the
// pages written are reported to it after each page). A long document's
// pages are laid out one at a time as they are drawn; when its rows could
// not be read, the reason goes to *failure. Runs on any thread: its fonts
// are the thread's own.
bool writeCairoPdf(const PageDocument& document, QIODevice& device, Progress* progress = nullptr,
                   QString* failure = nullptr);
