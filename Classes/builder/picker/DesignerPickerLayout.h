#pragma once

#include "DesignerPickerPaging.h"

#include "platform/graphics/Geometry.h"

#include <string>

// How the picker's grid shows one list of one kind of image: the size of
// its items and of its empty cell, the spaces between them, and what an
// empty list says.
class DesignerPickerLayout {
public:
    using Section = DesignerPickerPaging::Section;

    DesignerPickerLayout(int imageType, Section section, DesignerPickerPaging::List const& list)
        : m_imageType(imageType)
        , m_section(section)
        , m_list(list)
    {
    }

    // In a grid `width` points wide.
    platform::Size itemSize(double width) const;
    platform::EdgeInsets insets() const;
    double interitemSpacing() const { return m_imageType == 0 ? 5.0 : 0.0; }
    double lineSpacing() const { return m_imageType == 0 ? 20.0 : 15.0; }
    std::string emptyText() const;

private:
    int m_imageType;
    Section m_section;
    DesignerPickerPaging::List const& m_list;
};
