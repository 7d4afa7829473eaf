#pragma once

#include "CollectionViewFlowLayout.h"
#include "ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ImagePickerController;
class Label;

// The photo chooser's grid: a thumbnail of each picture in the photo folder,
// four to a line as the handset shows them, under "Photos" with Cancel. The
// grid stands at once; the thumbnails are made on the work queue and each
// shows as it arrives, so a folder of large photos never holds the screen.
// A file that does not open as a picture keeps its place and says why
// ("Too large" or "Not a picture"); a tap on it does nothing. Under the last
// line, as on the handset, the count: "1 Photo", "12 Photos".
class PhotoAlbumViewController final : public ViewController, public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
public:
    PhotoAlbumViewController();

    void loadView() override;
    void viewDidLoad() override;

    // Reads the photo folder again and shows what it holds.
    void reloadPictures();
    // Every picture file the grid holds, in its order.
    std::vector<std::string> picturePaths() const;
    // Those it offers: all but the ones left out, whose thumbnails failed.
    std::vector<std::string> offeredPicturePaths() const;
    // Why the picture is left out ("Too large", "Not a picture"); empty
    // while it is offered or its thumbnail is still on its way.
    std::string leftOutReason(std::string const& handsetPath) const;
    // Whether some thumbnail is still being made.
    bool isMakingThumbnails() const;
    // Thumbnails on their way in any chooser, open or closed since: pictures
    // a shot of the screen waits for, as for those from the network.
    static int thumbnailsBeingMade() { return s_thumbnailsBeingMade; }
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
    static constexpr int kReasonTag = 3;
    static constexpr char const* kTooLarge = "Too large";
    static constexpr char const* kNotAPicture = "Not a picture";
    static constexpr double kCountHeight = 44;

private:
    enum class Status { Coming,
        Shown,
        LeftOut };
    struct Picture {
        std::string path;
        std::shared_ptr<Image> thumbnail;
        Status status { Status::Coming };
        std::string reason;
    };
    struct Thumbnail {
        std::shared_ptr<Image> image;
        std::string reason;
    };

    std::shared_ptr<ImagePickerController> picker() const;
    // Under what a thumbnail made of the file as it is now is kept in the
    // program's picture cache, so that the chooser opened again shows it at
    // once; a file changed since gets a new key. Absent when the file cannot
    // be looked at.
    static std::optional<std::string> thumbnailKey(std::string const& handsetPath, double scale);
    // On the work queue: the file read, decoded and cut to its thumbnail.
    static Thumbnail makeThumbnail(std::string const& handsetPath, double scale);
    static std::shared_ptr<Image> thumbnailOf(Image const& picture, double scale);
    void thumbnailArrived(unsigned generation, std::string const& path, Thumbnail const& thumbnail);
    static void showPicture(CollectionViewCell& cell, Picture const& picture);
    void showCount();

    std::shared_ptr<CollectionView> m_grid;
    std::shared_ptr<CollectionViewFlowLayout> m_layout;
    std::shared_ptr<Label> m_emptyLabel;
    std::shared_ptr<Label> m_countLabel;
    std::vector<Picture> m_pictures;
    // Counts the folder's readings, so that a thumbnail made for an earlier
    // one is not shown in a later one's place.
    unsigned m_generation { 0 };
    // Main loop only.
    static int s_thumbnailsBeingMade;
};

}
