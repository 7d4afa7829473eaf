#pragma once

#include "CollectionViewLayoutAttributes.h"
#include "View.h"

#include <string>

namespace platform {

// A view a grid makes from its registration and keeps for reuse under its
// identifier: a supplementary view (a section header), and the base of a
// cell. Made with the frame the layout gives.
class CollectionReusableView : public View {
public:
    CollectionReusableView();
    explicit CollectionReusableView(Rect const& frame);

    std::string const& reuseIdentifier() const { return m_reuseIdentifier; }

    // Before the grid hands the view out again; subclasses reset what the
    // last item left behind and call this first.
    virtual void prepareForReuse() { }
    // The grid places the view where its layout says.
    virtual void applyLayoutAttributes(CollectionViewLayoutAttributes const& attributes);

private:
    friend class CollectionView;
    std::string m_reuseIdentifier;
};

}
