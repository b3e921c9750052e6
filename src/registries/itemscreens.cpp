/*
 * Builds the two menu entries that open the item registry and the product-set editor, and
 * registers the product-set printable document.
 */
#include "registries/itemscreens.h"

#include "platform/ui/registryscreen.h"
#include "registries/items.h"
#include "registries/productset.h"
#include "registries/productsetreport.h"

QList<ScreenEntry> ItemScreens()
{
    return {{QStringLiteral("actItems"), [] { return NewItemRegistry(); }},
            {QStringLiteral("actSets"), [] { return new ProductSetScreen; }}};
}

void RegisterItemPrintables() { RegisterProductSetPrintable(); }
