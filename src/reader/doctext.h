#pragma once

#include <cstddef>
#include <string_view>

namespace tl::reader {

// The bytes of an open document in their normalised form (every line followed by CR LF,
// no NUL). Owns one buffer, never zero-filled and never copied; movable, not copyable.
class DocText {
public:
    DocText() = default;
    ~DocText();
    DocText(DocText &&other) noexcept;
    DocText &operator=(DocText &&other) noexcept;
    DocText(const DocText &) = delete;
    DocText &operator=(const DocText &) = delete;

    const char *data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data_, size_}; }

    // Gives the memory back; the text is empty afterwards.
    void release();

private:
    friend class DocTextBuilder;
    char *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0; // bytes reserved for the buffer, for releasing it
};

} // namespace tl::reader
