#pragma once
// Immediate-mode GUI that behaviours draw into from OnGui: buttons that report a
// click and labels, laid out top to bottom. The headless one takes clicks from
// Press() and keeps what the last pass drew; the window backend draws for real.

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
    bool HasPending(const std::string& caption) const;

    void BeginPass() override;
    bool Button(const std::string& caption) override;
    void Label(const std::string& text) override;

    const std::vector<std::string>& labels() const { return labels_; }   // of the last pass
    const std::vector<std::string>& buttons() const { return buttons_; } // of the last pass

private:
    std::vector<std::string> pending_;
    std::vector<std::string> labels_;
    std::vector<std::string> buttons_;
};

} // namespace ph
