/*
 * Drives one page request through the loading, answered, failed and refused states. It shows the
 * loading look, and a clear button over the list area asks again. `m_awaitingRetry` decides
 * whether a sign-in notification sends the request again.
 */
#include "PageRequest.h"

#include "Classes/core/DataSource.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"

using namespace platform;

PageRequest::PageRequest(View& view, Rect const& list, std::function<bool()> send)
    : m_look(QVViewController::addLoadingLook(view, list))
    , m_send(std::move(send))
{
    // Over the whole list area, so that a tap anywhere on the failure asks
    // again; hidden until a request fails.
    m_retry = std::make_shared<Button>(list);
    m_retry->setBackgroundColor(Color::clear());
    m_retry->setHidden(true);
    // The tap reaches `this` only while `m_lifetime` lives, so the raw capture never outlives the
    // request.
    m_retry->addTarget(m_lifetime, TouchUpInside, [this](Control&) { this->send(); });
    view.addSubview(m_retry);
    NotificationCenter::shared().addObserver(m_lifetime, DataSource::kSignedInNotification, [this](Notification const&) {
        // Only a request that failed or waited for a sign-in is sent again; one still out or
        // already answered is not sent twice.
        if (m_awaitingRetry)
            this->send();
    });
}

void PageRequest::send()
{
    m_retry->setHidden(true);
    // The loading text is set again because a failure or refusal may have replaced it.
    m_look.label->setText(QVViewController::kLoadingText);
    m_look.label->setHidden(false);
    m_look.spinner->startAnimating();
    // If `m_send` answers false (a sign-in comes first), the request counts as waiting, so the
    // next sign-in sends it. The spinner keeps turning meanwhile.
    m_awaitingRetry = !m_send();
}

void PageRequest::answered(TableView* table)
{
    m_awaitingRetry = false;
    m_retry->setHidden(true);
    m_look.spinner->stopAnimating();
    m_look.label->setHidden(true);
    // With no table only the look is cleared, for a page that shows its answer some other way.
    if (!table)
        return;
    table->reloadData();
    table->flashScrollIndicators();
}

void PageRequest::failed()
{
    // Set to true so that a sign-in also retries, just as a tap on the retry button does.
    m_awaitingRetry = true;
    m_look.spinner->stopAnimating();
    m_look.label->setText(QVViewController::kLoadFailedTapText);
    m_look.label->setHidden(false);
    m_retry->setHidden(false);
}

void PageRequest::refused(std::string const& message)
{
    // Set to false so that a later sign-in does not send a request that could only be refused
    // again.
    m_awaitingRetry = false;
    m_retry->setHidden(true);
    m_look.spinner->stopAnimating();
    m_look.label->setText(message);
    m_look.label->setHidden(false);
}
