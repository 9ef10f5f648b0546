// The columns whose caption is the warehouse's own (Store's FieldCaptions):
// a window of the warehouse shows each of them under that caption, or not
// at all where the warehouse has none.
#pragma once

#include "Store.h"
#include "grid/gridview.h"

#include <gtest/gtest.h>

#include <QString>

#include <initializer_list>

struct CaptionedField {
    const char* field;
    const char* FieldCaptions::*caption;
};

inline void expectWarehouseCaptions(const grid::GridView& view, Store store,
                                    std::initializer_list<CaptionedField> fields)
{
    for (const CaptionedField& f : fields) {
        SCOPED_TRACE(f.field);
        const char* expected = Info(store).captions.*f.caption;
        const grid::Column* column = view.columnByField(QString::fromUtf8(f.field));
        if (!expected) {
            EXPECT_FALSE(column);
            continue;
        }
        ASSERT_TRUE(column);
        EXPECT_EQ(column->caption().toStdString(), expected);
    }
}
