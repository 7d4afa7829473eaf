#pragma once

#include "CollectionViewFlowLayout.h"
#include "ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class ImagePickerController;
class Label;

// The photo chooser's grid: a thumbnail of each picture in the photo folder,
// four to a line as the handset shows them, under "Photos" with Cancel. A
// file that does not open as a picture is left out.
class PhotoAlbumViewController final : public ViewController, public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
public:
    PhotoAlbumViewController();

    void loadView() override;
    void viewDidLoad() override;

    // Reads the photo folder again and shows what it holds.
    void reloadPictures();
    std::vector<std::string> picturePaths() const;
    // Brings the picture into view.
    void scrollToPicture(std::string const& handsetPath);
    std::shared_ptr<CollectionView> const& collectionView() const { return m_grid; }

    int numberOfItemsInSection(CollectionView&, int section) override;
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& grid, IndexPath const& indexPath) override;
    void didHighlightItemAtIndexPath(CollectionView& grid, IndexPath const& indexPath) override;
    void didUnhighlightItemAtIndexPath(CollectionView& grid, IndexPath const& indexPath) override;
    void didSelectItemAtIndexPath(CollectionView& grid, IndexPath const& indexPath) override;

    static constexpr double kThumbnailSide = 75;
    static constexpr double kSpacing = 4;
    static constexpr int kThumbnailTag = 1;
    static constexpr int kDimmingTag = 2;

private:
    struct Picture {
        std::string path;
        std::shared_ptr<Image> thumbnail;
    };

    std::shared_ptr<ImagePickerController> picker() const;
    static std::shared_ptr<Image> thumbnailOf(Image const& picture);

    std::shared_ptr<CollectionView> m_grid;
    std::shared_ptr<CollectionViewFlowLayout> m_layout;
    std::shared_ptr<Label> m_emptyLabel;
    std::vector<Picture> m_pictures;
};

}
