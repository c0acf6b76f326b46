#pragma once
// The general pasteboard: one text shared by the whole process.

#include <optional>
#include <string>

namespace platform {

class UIPasteboard {
public:
    static UIPasteboard& generalPasteboard();

    // Empty until something is copied.
    const std::optional<std::string>& string() const { return string_; }
    void setString(std::string text) { string_ = std::move(text); }
    void clear() { string_.reset(); }

private:
    UIPasteboard() = default;
    std::optional<std::string> string_;
};

}  // namespace platform
