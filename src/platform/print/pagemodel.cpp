#include "platform/print/pagemodel.h"

#include "data/progress.h"

const PageItem* DocumentPage::findText(const QString& text) const
{
    for (const PageItem& item : items) {
        if (item.kind == PageItem::Kind::Text && item.text == text)
            return &item;
    }
    return nullptr;
}

QList<PageItem> DocumentPage::named(const QString& name) const
{
    QList<PageItem> found;
    for (const PageItem& item : items) {
        if (item.name == name)
            found.append(item);
    }
    return found;
}

QStringList DocumentPage::texts() const
{
    QStringList all;
    for (const PageItem& item : items) {
        if (item.kind == PageItem::Kind::Text)
            all.append(item.text);
    }
    return all;
}

QSizeF PageDocument::paperSizeMm() const
{
    const QSizeF portrait = pageSize.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? portrait.transposed() : portrait;
}

bool ForEachPage(const PageDocument& document, int from, int to,
                 const std::function<bool(const DocumentPage&)>& take, Progress* progress, QString* failure)
{
    from = std::max(from, 0);
    if (!document.stream) {
        const int last = to < 0 ? document.pageCount() - 1 : std::min(to, document.pageCount() - 1);
        for (int i = from; i <= last; ++i) {
            if (Cancelled(progress) || !take(document.pages.at(i)))
                return false;
        }
        return true;
    }
    const std::unique_ptr<PageCursor> cursor = document.stream->open(progress);
    DocumentPage page;
    for (int i = 0; to < 0 || i <= to; ++i) {
        if (!cursor->next(page)) {
            if (failure)
                *failure = cursor->failure();
            return cursor->failure().isEmpty() && !Cancelled(progress);
        }
        if (i >= from && !take(page))
            return false;
    }
    return true;
}

int CountPages(const PageDocument& document, Progress* progress)
{
    if (document.pageCount() >= 0)
        return document.pageCount();
    // The pass notes the count when it reaches the end.
    if (!ForEachPage(document, 0, -1, [](const DocumentPage&) { return true; }, progress))
        return -1;
    return document.pageCount();
}
