// The messages of the host API: text written into the caller's buffer, cut to
// fit and always NUL-terminated, with no allocation.
#ifndef REFDLL_API_MESSAGE_H
#define REFDLL_API_MESSAGE_H

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace refdll {

class Message {
 public:
  // A null buffer or a size of 0 takes nothing; otherwise the buffer starts empty.
  Message(char* buffer, std::size_t size) : buffer_(size != 0 ? buffer : nullptr), size_(size) {
    if (buffer_ != nullptr) buffer_[0] = '\0';
  }

  // Whether the caller takes a message at all: what it cannot read need not be
  // worked out.
  bool taken() const { return buffer_ != nullptr; }

#if defined(__GNUC__)
  __attribute__((format(printf, 2, 3)))
#endif
  void
  add(const char* format, ...) {
    if (buffer_ == nullptr || used_ + 1 >= size_) return;
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer_ + used_, size_ - used_, format, arguments);
    va_end(arguments);
    if (written > 0) used_ += static_cast<std::size_t>(written);
    if (used_ >= size_) used_ = size_ - 1;
  }

 private:
  char* buffer_;
  std::size_t size_;
  std::size_t used_ = 0;
};

}  // namespace refdll

#endif  // REFDLL_API_MESSAGE_H
