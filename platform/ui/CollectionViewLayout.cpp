/*
 * Asks the grid, while one is attached, to lay out again.
 */
#include "CollectionViewLayout.h"

#include "CollectionView.h"

namespace platform {

void CollectionViewLayout::invalidateLayout()
{
    if (auto grid = collectionView())
        grid->layoutWasInvalidated();
}

}
