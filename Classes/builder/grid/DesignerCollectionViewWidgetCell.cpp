#include "DesignerCollectionViewWidgetCell.h"

#include "Classes/builder/ThemeEditsDocument.h"

#include "platform/graphics/ImageRegistry.h"

using namespace platform;

namespace {

std::shared_ptr<Image> plusImage() { return ImageRegistry::shared().named("builderWidgetPlus.png"); }

}

DesignerCollectionViewWidgetCell::DesignerCollectionViewWidgetCell(Rect const& frame)
    : CollectionViewCell(frame)
    , m_cellView(std::make_shared<DesignerCollectionViewWidgetCellView>())
    , m_imageView1(std::make_shared<LMNetworkImageView>(Rect {}))
    , m_imageView2(std::make_shared<LMNetworkImageView>(Rect {}))
    , m_addButton1(std::make_shared<Button>())
    , m_addButton2(std::make_shared<Button>())
{
    contentView()->addSubview(m_cellView);
    m_imageView1->setTag(1);
    m_imageView2->setTag(2);

    int tag = 1;
    for (auto const& slot : { m_addButton1, m_addButton2 }) {
        slot->setTag(tag++);
        slot->setBackgroundColor(Color::rgb(35 / 255.0, 35 / 255.0, 37 / 255.0));
        slot->setImage(plusImage(), Normal);
        // The card is not shared yet while it is being made; the action
        // finds it through the button's place in the view tree instead.
        slot->addTarget(std::weak_ptr<void>(slot), TouchUpInside, [](Control& pressed) {
            for (auto view = pressed.superview(); view; view = view->superview()) {
                if (auto card = std::dynamic_pointer_cast<DesignerCollectionViewWidgetCell>(view)) {
                    card->pickImage(static_cast<Button&>(pressed));
                    return;
                }
            }
        });
        contentView()->addSubview(slot);
    }
    layoutCard();
}

void DesignerCollectionViewWidgetCell::setWidgetType(int type)
{
    m_widgetType = type;
    m_cellView->setWidgetType(type);
    // The slots take their kind's frames before the builder hands over the
    // pictures: a reused card would otherwise fit a picture that comes at
    // once from the cache to the other kind's slot.
    layoutCard();
}

void DesignerCollectionViewWidgetCell::setImage1(std::optional<std::string> const& image) { setImage(*m_imageView1, *m_addButton1, image); }

void DesignerCollectionViewWidgetCell::setImage2(std::optional<std::string> const& image) { setImage(*m_imageView2, *m_addButton2, image); }

void DesignerCollectionViewWidgetCell::setImage(LMNetworkImageView& loader, Button& slot, std::optional<std::string> const& image)
{
    if (!image || image->empty() || *image == ThemeEditsDocument::kNoImage) {
        // An emptied slot must not fill again when an earlier load ends.
        loader.cancelOperation();
        loader.setImage(nullptr);
        slot.setImage(plusImage(), Normal);
        return;
    }
    loader.setDelegate(std::dynamic_pointer_cast<LMNetworkImageViewDelegate>(shared_from_this()));
    loader.setPathToNetworkImage(*image);
}

void DesignerCollectionViewWidgetCell::setNeedsDisplay()
{
    CollectionViewCell::setNeedsDisplay();
    // The base constructors ask for a redraw before the card's views exist.
    if (m_addButton2)
        layoutCard();
}

// The grid gives a reused card its new size only after the builder has set
// it up, so the frame and the slots follow every change of size.
void DesignerCollectionViewWidgetCell::layoutSubviews()
{
    CollectionViewCell::layoutSubviews();
    layoutCard();
}

void DesignerCollectionViewWidgetCell::layoutCard()
{
    m_cellView->setNeedsDisplay();
    m_cellView->setFrame(contentView()->bounds());
    std::initializer_list<View*> const slots { m_imageView1.get(), m_imageView2.get(), m_addButton1.get(), m_addButton2.get() };
    for (View* slot : slots)
        slot->setHidden(true);

    if (m_widgetType == DesignerCollectionViewWidgetCellView::Wallpapers) {
        Rect const lockScreen { 43, 50, 78, 117 };
        Rect const homeScreen { contentView()->bounds().width() - 38 - 84, 50, 78, 117 };
        m_addButton1->setFrame(lockScreen);
        m_imageView1->setFrame(lockScreen);
        m_addButton2->setFrame(homeScreen);
        m_imageView2->setFrame(homeScreen);
        for (View* slot : slots)
            slot->setHidden(false);
    } else if (m_widgetType == DesignerCollectionViewWidgetCellView::Dock) {
        Rect const dock { 44, 50, 202, 59 };
        m_addButton1->setFrame(dock);
        m_imageView1->setFrame(dock);
        m_addButton1->setHidden(false);
        m_imageView1->setHidden(false);
    }
}

void DesignerCollectionViewWidgetCell::pickImage(Button& slot)
{
    auto listener = m_delegate.lock();
    if (!listener)
        return;
    if (m_widgetType == DesignerCollectionViewWidgetCellView::Wallpapers)
        listener->presentPickerViewWithImageType(
            slot.tag() == 1 ? ThemeEditsDocument::LockScreenWallpaper : ThemeEditsDocument::HomeScreenWallpaper);
    else if (m_widgetType == DesignerCollectionViewWidgetCellView::Dock)
        listener->presentPickerViewWithImageType(ThemeEditsDocument::DockBackground);
}

Button& DesignerCollectionViewWidgetCell::slotOf(LMNetworkImageView const& loader) const
{
    return loader.tag() == 1 ? *m_addButton1 : *m_addButton2;
}

void DesignerCollectionViewWidgetCell::networkImageViewDidStartLoad(LMNetworkImageView& loader)
{
    // The slot shows only its colour while its picture is on the way.
    slotOf(loader).setImage(nullptr, Normal);
}

void DesignerCollectionViewWidgetCell::networkImageView(LMNetworkImageView& loader, std::shared_ptr<Image> const& image)
{
    slotOf(loader).setImage(image, Normal);
}
