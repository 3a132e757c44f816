// The filter object's life in a browser process: windows attach through SetSite, the first
// one runs the start-up gate and starts the request filter, the schedule timer and the
// reload thread; the last one to quit ends the run.
//
// A window that attaches after the last one has quit starts a fresh run: the released
// session is never used again, the gate and the namespace registration run anew and the
// timer starts again. The reload thread of the process, once started, keeps running; no
// second one is made.
#include "filter/BrowserSink.h"
#include "filter/Main.h"
#include "filter/Module.h"
#include "filter/PasswordDialog.h"
#include "filter/Resources.h"
#include "config/ConfigLocation.h"
#include "platform/InternetSession.h"
#include "platform/NamedEvent.h"
#include "platform/WinUser.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace filter {
namespace {

using platform::ComPtr;

constexpr UINT kScheduleTimerMs = 30000;
// Reloads come in runs (every save in the editor is one): how long the memory a load keeps
// for the next one stays after the last load of a run.
constexpr std::chrono::milliseconds kSpareMemoryKept{30'000};
constexpr char kNamespace[] = "http";

std::atomic<Main*> gProcessFilter{nullptr};

void ScheduleTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    if (Main* filter = Main::ProcessFilter()) filter->OnScheduleTimer();
}

ComPtr<IUnknown> IdentityOf(IUnknown* object) {
    ComPtr<IUnknown> identity;
    if (object) object->QueryInterface(IID_IUnknown, identity.PutVoid());
    return identity;
}

}  // namespace

Main* Main::ProcessFilter() { return gProcessFilter.load(std::memory_order_acquire); }

Main::~Main() {
    Main* self = this;
    gProcessFilter.compare_exchange_strong(self, nullptr);
    std::vector<Entry> entries;
    {
        MutexLock windowList(windowListLock_.windowListLock);
        entries.swap(windows_);
    }
    // The sinks go outside the lock: their last release may run arbitrary browser code. A
    // window that never quit still has its page handlers holding its sink.
    for (const Entry& entry : entries) {
        if (entry.sink) entry.sink->DisconnectPageHandlers();
    }
    entries.clear();
}

HRESULT Main::SetSite(IUnknown* pUnkSite) {
    // Leaving is driven by OnQuit, not by a null site.
    if (!pUnkSite) return E_POINTER;
    ComPtr<IShellBrowser> shell;
    if (SUCCEEDED(pUnkSite->QueryInterface(IID_IShellBrowser, shell.PutVoid())) && shell)
        return S_OK;  // shell windows are not filtered
    AttachBrowser(pUnkSite);
    return S_OK;
}

void Main::AttachBrowser(IUnknown* site) {
    bool first = false;
    {
        MutexLock lifecycle(lifecycleLock_.lifecycleLock);
        if (!running_) {
            running_ = true;
            starting_ = true;
            first = true;
        }
    }
    if (first) {
        gProcessFilter.store(this, std::memory_order_release);
        StartupGate(site);
    }

    MutexLock lifecycle(lifecycleLock_.lifecycleLock);
    if (first) {
        starting_ = false;
        ComPtr<IInternetSession> session;
        if (SUCCEEDED(CoInternetGetSession(0, session.Put(), 0)) && session &&
            SUCCEEDED(session->RegisterNameSpace(static_cast<IClassFactory*>(this), CLSID_Main,
                                                 kNamespace, 0, nullptr, 0))) {
            session_ = std::move(session);
        }
    }
    const ComPtr<IUnknown> identity = IdentityOf(site);
    {
        MutexLock windowList(windowListLock_.windowListLock);
        for (const Entry& entry : windows_) {
            if (entry.site == identity) return;
        }
    }
    // The lifecycle lock keeps other windows from coming or going until the new one is in.
    auto sink = platform::MakeComObject<BrowserSink>();
    {
        MutexLock filterLock(filterLock_.filterLock);
        pages_.push_back(
            WindowPages{sink.Get(), {}, {}, pageHosts_.AddPlace(), pageHosts_.AddPlace()});
    }
    MutexLock windowList(windowListLock_.windowListLock);
    windows_.push_back(Entry{identity, sink});
    sink->Attach(this, site);
}

void Main::StartupGate(IUnknown* site) {
    if (const platform::Result<void> loaded = settings_.LoadSettings(); !loaded) {
        // The box keeps its fixed text and shows the cause (the location and why) under it;
        // the cause goes to the program's log as well.
        std::fprintf(stderr, "palisar: settings not loaded: %s\n",
                     loaded.error().Message().c_str());
        // "Errro": as shipped.
        MessageBoxDetailA(nullptr, "Config file for Palisar is invalid or not found",
                          loaded.error().Message().c_str(), "Errro", MB_OK);
        QuitBrowser(site);
        return;
    }
    const std::string password = settings_.PasswordText();
    if (settings_.PasswordEnable() && !password.empty()) {
        // With a password the process runs without timer and reload thread.
        if (PasswordDialog(GetActiveWindow(), password) != IDOK) QuitBrowser(site);
        return;
    }
    if (!settings_.IsBrowserAllowedNow()) {
        QuitBrowser(site);
        return;
    }
    const UINT_PTR timer = SetTimer(nullptr, 0, kScheduleTimerMs, &ScheduleTimerProc);
    {
        MutexLock lifecycle(lifecycleLock_.lifecycleLock);
        timerId_ = timer;
    }
    StartReloadThread();
}

void Main::QuitBrowser(IUnknown* site) {
    ComPtr<IWebBrowser2> browser;
    if (site && SUCCEEDED(site->QueryInterface(IID_IWebBrowser2, browser.PutVoid())) && browser)
        browser->Quit();
}

void Main::OnScheduleTimer() {
    if (!settings_.IsBrowserAllowedNow()) {
        const std::string text(LoadResourceString(IDS_IE_STOPPED));
        // Modal: the windows close once the user has read it.
        MessageBoxA(GetForegroundWindow(), text.c_str(), "Palisar", MB_OK | MB_ICONERROR);
        std::vector<ComPtr<IUnknown>> sites;
        {
            MutexLock windowList(windowListLock_.windowListLock);
            for (const Entry& entry : windows_) sites.push_back(entry.site);
        }
        for (const ComPtr<IUnknown>& site : sites) QuitBrowser(site.Get());
    }
    settings_.UpdateFilterActivity();
}

ComPtr<BrowserSink> Main::DetachBrowser(IWebBrowser2* browser) {
    const ComPtr<IUnknown> identity = IdentityOf(browser);
    ComPtr<BrowserSink> removed;
    ComPtr<IInternetSession> session;
    MutexLock lifecycle(lifecycleLock_.lifecycleLock);
    bool last = false;
    {
        MutexLock filterLock(filterLock_.filterLock);
        {
            MutexLock windowList(windowListLock_.windowListLock);
            for (auto it = windows_.begin(); it != windows_.end(); ++it) {
                if (it->site == identity) {
                    removed = std::move(it->sink);
                    windows_.erase(it);
                    break;
                }
            }
            last = windows_.empty();
        }
        // Its page hosts no longer count for requests.
        for (auto it = pages_.begin(); removed && it != pages_.end(); ++it) {
            if (it->window == removed.Get()) {
                pageHosts_.RemovePlace(it->pendingPlace);
                pageHosts_.RemovePlace(it->currentPlace);
                pages_.erase(it);
                pageHosts_.Publish();
                break;
            }
        }
    }
    // The first window's gate may still run (a window that closes meanwhile must not end
    // the run it is starting).
    if (last && running_ && !starting_) {
        running_ = false;
        if (timerId_ != 0) KillTimer(nullptr, std::exchange(timerId_, 0));
        if (session_) {
            session_->UnregisterNameSpace(static_cast<IClassFactory*>(this), kNamespace);
            session_.Reset();  // never used again
        }
    }
    return removed;
}

void Main::StartReloadThread() {
    if (reloadThreadStarted_.exchange(true)) return;  // one per process, for good
    try {
        std::thread(&Main::ReloadThread, ComPtr<Main>(this)).detach();
    } catch (const std::system_error&) {
        // No reloads in this process; everything else works.
    }
}

// By value on purpose: the thread owns this reference for as long as it runs.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void Main::ReloadThread(ComPtr<Main> self) {
    // This thread never ends: its reference keeps the filter object, and with it a module
    // lock, for good (and the library is linked never to be unmapped).
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);  // the lowest
    const auto event = platform::NamedEvent::CreateOrOpen(config::ReloadEventName);
    if (!event) return;
    using platform::NamedEvent;
    for (;;) {
        // The last load (the start-up gate's, or a reload) kept its memory for the next
        // one; once none has come for a while, the memory goes back to the system.
        NamedEvent::WaitResult woken = event->WaitFor(kSpareMemoryKept);
        if (woken == NamedEvent::WaitResult::TimedOut) {
            self->settings_.ReleaseSpareMemory();
            woken = event->Wait();
        }
        if (woken == NamedEvent::WaitResult::Failed) return;
        event->Reset();
        (void)self->settings_.LoadSettings();  // a failed reload leaves the filter inactive
    }
}

std::size_t Main::WindowCount() {
    MutexLock windowList(windowListLock_.windowListLock);
    return windows_.size();
}

bool Main::IsRunning() {
    MutexLock lifecycle(lifecycleLock_.lifecycleLock);
    return running_;
}

UINT_PTR Main::TimerId() {
    MutexLock lifecycle(lifecycleLock_.lifecycleLock);
    return timerId_;
}

}  // namespace filter
