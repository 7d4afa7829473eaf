#pragma once

#include "DesignerPickerBars.h"
#include "DesignerPickerDeleteMode.h"
#include "DesignerPickerGridView.h"
#include "DesignerPickerImageDelegate.h"
#include "DesignerPickerOptionDelegate.h"
#include "DesignerPickerPaging.h"
#include "DesignerPickerPhotoChooser.h"
#include "DesignerPickerUpload.h"
#include "DesignerPickerUploadDelegate.h"
#include "DesignerPickerViewDelegate.h"

#include "Classes/core/DataSourceDelegate.h"
#include "platform/foundation/ProgressReceiver.h"
#include "Classes/shell/QVNetworkImageView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class DesignerPickerLayout;
class DesignerPickerUploadView;

// The builder's image picker: a sheet that the builder slides over itself to
// choose the image of one slot (an application's icon, either wallpaper or
// the dock). "Browse" lists the service's presets for the slot, "Upload" the
// user's own uploads under a header that sends a new picture from the photo
// chooser; both come in pages of 20. A long press on an upload offers to
// remove it. Choosing an image tells the delegate 0.2 s later, which closes
// the picker.
//
// The builder makes it, sets the delegate, adds view() to its own view (the
// view starts one sheet height below the top, at (0, H)) and moves it up;
// building the view asks for the first "Browse" page. The delegate also
// presents the photo chooser, so it is a screen. What it holds stands apart
// from it: the two lists and their paging, the upload, and delete mode.
class DesignerPickerView : public platform::ViewController,
                           public DataSourceDelegate,
                           public platform::ProgressReceiver,
                           public DesignerPickerGridGestures,
                           public platform::CollectionViewDataSource,
                           public platform::CollectionViewDelegateFlowLayout,
                           public DesignerPickerImageDelegate,
                           public DesignerPickerUploadDelegate,
                           public DesignerPickerOptionDelegate {
public:
    using AppIcon = DesignerPickerBars::AppIcon;

    using Section = DesignerPickerPaging::Section;
    using enum DesignerPickerPaging::Section;
    static constexpr int kCollectionUploadView = 1002;
    static constexpr char const* kPageSize = "20";
    static constexpr double kChoiceDelay = 0.2;
    static constexpr double kDeletionEndDelay = 0.1;
    static constexpr double kFadeDuration = 0.2;
    static constexpr double kUploadHeaderHeight = 40;

    // A picker for an application's icon (kind 0).
    DesignerPickerView(AppIcon appIcon, std::string appTitle, std::string bundleIdentifier);
    // A picker for a wallpaper (1, 2) or the dock (3).
    explicit DesignerPickerView(int imageType);
    ~DesignerPickerView() override;

    std::shared_ptr<DesignerPickerViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<DesignerPickerViewDelegate> delegate) { m_delegate = std::move(delegate); }
    int imageType() const { return m_imageType; }

    void loadView() override;

    // The user's actions.
    void doneButton();
    void sectionButtonPressed(int section);
    void uploadImage() override;
    void deleteImage(DesignerPickerImageCell& cell) override;
    void cancelDeletion();
    // From the rename cell, which no list of the picker shows: the title
    // the user gave the icon, held while it differs from the application's.
    void optionUpdated(int optionType, std::string const& value) override;
    std::optional<std::string> const& userDefinedTitle() const { return m_userDefinedTitle; }

    // The service's answers, as the picker's requests hand them on.
    void didGetBuilderPresets(Page<BuilderPicture> const& page) override;
    void didGetBuilderUploads(Page<BuilderPicture> const& page) override;
    // The list says so; a tap on it, or coming back to its section, asks
    // again.
    void didFailGettingBuilderPresets() override;
    void didFailGettingBuilderUploads() override;
    // The upload's progress.
    void setProgress(double progress) override;
    void didUploadBuilderImage(std::string const& imageURL) override;
    void didFailUploadingBuilderImage() override;
    // The removal of the upload stored at `imageURL` was accepted. The
    // service echoes only the row it was sent with, which an upload put
    // first in the meantime would have moved, so the request keeps the
    // address and the answer is matched by it.
    void didDeleteUpload(std::string const& imageURL);
    using DataSourceDelegate::didDeleteBuilderImage;
    void didDeleteBuilderImage(int item, std::string const& imageURL) override;

    // What the screen holds, for the builder and for tests.
    int currentSection() const { return m_currentSection; }
    DesignerPickerPaging::List const& presetsList() const { return m_paging.list(Browse); }
    DesignerPickerPaging::List const& uploadsList() const { return m_paging.list(Upload); }
    std::optional<platform::IndexPath> const& deletingRow() const { return m_deleteMode.row(); }
    float uploadProgress() const { return m_upload.progress(); }
    bool uploadEnabled() const { return m_upload.isEnabled(); }
    std::shared_ptr<DesignerPickerGridView> const& collectionView() const { return m_collectionView; }
    std::shared_ptr<platform::ActivityIndicatorView> const& loadingView() const { return m_loadingView; }
    std::shared_ptr<platform::Label> const& headerLabel() const { return m_bars.headerLabel(); }
    std::shared_ptr<QVNetworkImageView> const& headerIcon() const { return m_bars.headerIcon(); }
    std::vector<std::shared_ptr<platform::Button>> const& sectionButtons() const { return m_bars.sectionButtons(); }
    std::shared_ptr<platform::Button> const& doneButtonView() const { return m_bars.doneButton(); }
    // Made with the view.
    std::shared_ptr<DesignerPickerPhotoChooser> const& photoChooser() const { return m_photoChooser; }

    // The grid's questions.
    int numberOfItemsInSection(platform::CollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItemAtIndexPath(platform::CollectionView&, platform::IndexPath const&) override;
    std::shared_ptr<platform::CollectionReusableView> viewForSupplementaryElementOfKind(platform::CollectionView&, std::string const& kind,
        platform::IndexPath const&) override;
    std::optional<platform::Size> sizeForItemAtIndexPath(platform::CollectionView&, platform::CollectionViewLayout const&,
        platform::IndexPath const&) override;
    std::optional<platform::EdgeInsets> insetForSectionAtIndex(platform::CollectionView&, platform::CollectionViewLayout const&, int) override;
    std::optional<double> minimumInteritemSpacingForSectionAtIndex(platform::CollectionView&, platform::CollectionViewLayout const&, int) override;
    std::optional<double> minimumLineSpacingForSectionAtIndex(platform::CollectionView&, platform::CollectionViewLayout const&, int) override;
    std::optional<platform::Size> referenceSizeForHeaderInSection(platform::CollectionView&, platform::CollectionViewLayout const&, int) override;
    void didSelectItemAtIndexPath(platform::CollectionView&, platform::IndexPath const&) override;
    void scrollViewWillBeginDragging(platform::ScrollView&) override;

    // The long press and the taps on the grid.
    bool longPressShouldReceiveTouch(platform::Point point) override;
    bool longPressShouldBegin() override;
    void handleLongPress(platform::Point point) override;
    void gridWasTapped() override;

    // A picture from the photo chooser goes up as the kind's upload.
    void uploadPicture(platform::Image const& picture, platform::ImageFormat format);

protected:
    // Whether the handset has a camera to offer beside the photo library.
    virtual bool isCameraAvailable() const;

private:
    void buildGrid(double width, double height);
    DesignerPickerBars::Actions barActions();
    void getImagesForPage(long page);
    void sendListRequest(long page);
    void mergePage(Section section, Page<BuilderPicture> const& page);
    void showListChange(Section section);
    void finishSectionSwitch();
    void dismissPickerViewWithImage(std::string const& imageURL);
    void showUploadState(bool animated);
    void setCellDeleting(std::optional<platform::IndexPath> const& row, bool deleting);
    std::shared_ptr<DesignerPickerUploadView> uploadHeader() const;
    // The sender of a request: the picker itself, which its requests hold
    // weakly, so that answers arriving after it closed reach nobody; the
    // builder (else the picker) while nobody is signed in, which sends
    // nothing and shows the sign-in over it.
    std::shared_ptr<DataSourceDelegate> makeSender();

    Section shownSection() const { return Section(m_currentSection); }
    DesignerPickerPaging::List const& currentList() const { return m_paging.list(shownSection()); }
    DesignerPickerLayout layout() const;
    BuilderPicture const* currentItem(int row) const;

    std::weak_ptr<DesignerPickerViewDelegate> m_delegate;
    int m_imageType { 0 };
    std::string m_appTitle;
    std::string m_bundleIdentifier;
    AppIcon m_appIcon;
    int m_currentSection { Browse };
    DesignerPickerBars m_bars;
    DesignerPickerPaging m_paging;
    DesignerPickerUpload m_upload;
    DesignerPickerDeleteMode m_deleteMode;
    std::shared_ptr<DesignerPickerGridView> m_collectionView;
    std::shared_ptr<platform::ActivityIndicatorView> m_loadingView;
    std::shared_ptr<DesignerPickerPhotoChooser> m_photoChooser;
    std::optional<std::string> m_userDefinedTitle;
};
