#pragma once
// Immediate-mode GUI that behaviours draw into from OnGui: buttons that report a
// click and labels, laid out top to bottom. The headless one takes clicks from
// Press() and keeps what the last pass drew; the window backend draws for real.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace ph {

class ImmediateGui {
public:
    virtual ~ImmediateGui() = default;
    virtual void BeginPass() {}
    virtual void EndPass() {}
    // Draws a button; true in the pass in which it was clicked.
    virtual bool Button(const std::string& caption) = 0;
    virtual void Label(const std::string& text) = 0;
};

class HeadlessGui : public ImmediateGui {
public:
    // Queues a click on the button with this caption for the next pass that draws it.
    void Press(const std::string& caption) { pending_.push_back(caption); }

    void BeginPass() override;
    bool Button(const std::string& caption) override;
    void Label(const std::string& text) override;

    // Of the last pass.
    std::span<const std::string> labels() const { return {labels_.data(), labelCount_}; }
    std::span<const std::string> buttons() const { return {buttons_.data(), buttonCount_}; }

private:
    // Writes `text` into the next slot of `list` (reusing the slot's string).
    static void Record(std::vector<std::string>& list, std::size_t& count, const std::string& text);

    std::vector<std::string> pending_;
    // The first labelCount_ and buttonCount_ are the last pass's; the strings
    // after them are kept for their capacity, so a pass drawing what the last
    // one drew allocates nothing.
    std::vector<std::string> labels_;
    std::vector<std::string> buttons_;
    std::size_t labelCount_ = 0;
    std::size_t buttonCount_ = 0;
};

} // namespace ph
