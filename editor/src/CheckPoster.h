// The checker's listener of the frame: each of the four messages becomes a queued call on the
// frame's thread (EditorFrame::Post), as the platform's posted messages did.
#pragma once

#include "editor/EditorFrame.h"

namespace editor {

// Posts the four messages to the frame's thread; called on the checker's threads.
class EditorFrame::CheckPoster final : public CheckListener {
public:
    explicit CheckPoster(EditorFrame& frame) : frame_(frame) {}
    void PostCheckResult(std::string address, bool reached) override {
        frame_.Post(
            [f = &frame_, a = std::move(address), reached] { f->OnCheckResult(a, reached); });
    }
    void PostCheckStarted(std::size_t count) override {
        frame_.Post([f = &frame_, count] { f->OnCheckStarted(count); });
    }
    void PostCheckFinished() override {
        frame_.Post([f = &frame_] { f->OnCheckFinished(); });
    }
    void PostCheckStep() override {
        frame_.Post([f = &frame_] { f->OnCheckStep(); });
    }

private:
    EditorFrame& frame_;
};

}  // namespace editor
