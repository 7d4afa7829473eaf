/*
 * Freezes the saving screen and shows its overlay while a theme save is out. begin() and end()
 * pair up through freeze(); send() calls end() itself when the data source refuses the request, so
 * callers end the wait only after an answer has come.
 */
#include "DesignerSaveProgress.h"

#include "Classes/core/ServiceDocuments.h"
#include "platform/ui/Control.h"

using namespace platform;

DesignerSaveProgress::DesignerSaveProgress(std::vector<std::shared_ptr<View>> frozen, std::shared_ptr<ProgressOverlay> overlay)
    : m_frozen(std::move(frozen))
    , m_overlay(std::move(overlay))
{
}

std::shared_ptr<ProgressOverlay> DesignerSaveProgress::makeOverlay(Rect const& frame)
{
    auto overlay = std::make_shared<ProgressOverlay>(frame);
    overlay->setMode(ProgressOverlay::Mode::Indeterminate);
    overlay->setLabelText(kSavingText);
    overlay->setDimsBackground(true);
    overlay->setHidden(true);
    return overlay;
}

void DesignerSaveProgress::begin()
{
    freeze(true);
    if (!m_overlay)
        return;
    // Raised first so that siblings added later cannot cover it.
    if (auto host = m_overlay->superview())
        host->bringSubviewToFront(*m_overlay);
    m_overlay->show(true);
}

void DesignerSaveProgress::end()
{
    freeze(false);
    if (m_overlay)
        m_overlay->hide(true);
}

void DesignerSaveProgress::freeze(bool frozen)
{
    for (auto const& view : m_frozen) {
        if (!view)
            continue;
        // Controls go through setEnabled; any other view only stops taking touches.
        if (auto control = std::dynamic_pointer_cast<Control>(view))
            control->setEnabled(!frozen);
        else
            view->setUserInteractionEnabled(!frozen);
    }
}

bool DesignerSaveProgress::send(ThemeEditsDocument const& document, DataSource::Sender const& sender)
{
    // Refused: no answer will come, so the screen unfreezes at once.
    if (DataSource::sharedDataSource().saveThemeWithData(ThemeEdits { document.edits() }, sender))
        return true;
    end();
    return false;
}

bool DesignerSaveProgress::saveEditedTheme(ThemeEditsDocument& document, std::string const& themeID, DataSource::Sender const& builder)
{
    // Frozen before the request, so that a refused send's end() puts the screen back as it was.
    begin();
    document.setMetaEditing(themeID);
    return send(document, builder);
}
