// The frame's side of the hyperlink check: CheckHyperlinks builds the addresses of the
// selected sites, the checker's threads (HyperlinkChecker.h) post their four messages here as
// queued calls, and the handlers mark the sites, keep failedHosts and show the progress bar.
#include <QProgressBar>
#include <algorithm>

#include "CheckPoster.h"
#include "editor/EditorFrame.h"
#include "editor/EditorStatusBar.h"
#include "editor/SiteListView.h"
#include "exchange/NamesText.h"

namespace editor {
namespace {

// An address holds at most 259 characters, as the platform's buffer did.
constexpr std::size_t kMaxAddressChars = 259;
// The bar sits in the default pane, this much inside it, and ends at x = 100 at most.
constexpr int kBarInsetX = 2;
constexpr int kBarInsetY = 3;
constexpr int kBarRightLimit = 100;

std::string SiteAddress(const std::string& name) {
    std::string address = "http://" + name;
    if (address.size() > kMaxAddressChars) {
        std::size_t cut = kMaxAddressChars;
        // Never half a character.
        while (cut > 0 && (static_cast<unsigned char>(address[cut]) & 0xC0) == 0x80) --cut;
        address.resize(cut);
    }
    return address;
}

}  // namespace

void EditorFrame::CreateChecker() {
    checkPoster_ = std::make_unique<CheckPoster>(*this);
    checker_ = std::make_unique<HyperlinkChecker>(
        *checkPoster_, options_.connectionCheck ? options_.connectionCheck : ForceConnectionCheck);
}

void EditorFrame::CheckHyperlinks() {
    SiteListView* view = ShownSiteListView();
    if (view == nullptr) return;
    std::vector<std::string> addresses;
    for (std::size_t item : view->SelectedItems()) {
        addresses.push_back(SiteAddress(view->SiteName(static_cast<int>(item))));
    }
    // Start runs StopCheck first: a running check ends (its finish is posted) before this
    // one starts.
    checker_->Start(std::move(addresses));
}

void EditorFrame::StopCheck() {
    if (checker_) checker_->StopCheck();
}

void EditorFrame::OnCheckResult(const std::string& address, bool reached) {
    if (address.empty()) return;
    const std::optional<std::string> host = quillet::exchange::HostOfUrl(address);
    if (!host) return;
    if (reached) {
        failedHosts_.Remove(*host);
    } else if (!IsFailedHost(*host)) {
        failedHosts_.Add(*host);
    }
    // Whichever list shows now: a result that arrives after a switch marks the other list's
    // item of that name.
    if (SiteListView* view = ShownSiteListView()) {
        const int item = view->FindSite(*host);
        if (item >= 0) view->MarkSite(item, !reached);
    }
}

void EditorFrame::OnCheckStarted(std::size_t count) {
    delete checkProgressBar_.data();
    QRect place = statusBar_->DefaultPane()->geometry();
    place.adjust(kBarInsetX, kBarInsetY, -kBarInsetX, -kBarInsetY);
    if (place.right() > kBarRightLimit) place.setRight(kBarRightLimit);
    auto* bar = new QProgressBar(statusBar_);
    bar->setObjectName(QStringLiteral("CheckProgressBar"));
    bar->setTextVisible(false);
    bar->setRange(0, static_cast<int>(std::min<std::size_t>(count, INT32_MAX)));
    bar->setValue(0);
    bar->setGeometry(place);
    bar->show();
    checkProgressBar_ = bar;
    emit CheckProgressShown(bar);
}

void EditorFrame::OnCheckStep() {
    if (checkProgressBar_) checkProgressBar_->setValue(checkProgressBar_->value() + 1);
}

void EditorFrame::OnCheckFinished() {
    delete checkProgressBar_.data();
    checkProgressBar_ = nullptr;
}

}  // namespace editor
