#pragma once

#include <array>
#include <streambuf>

namespace glint {

// An output stream buffer on a file descriptor that keeps why a write failed (the errno), which an ostream
// forgets: the program can say so and exit with a failure instead of losing its output in silence.
class DescriptorOutput : public std::streambuf {
public:
    explicit DescriptorOutput(int fd);
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;
    ~DescriptorOutput() override;

    // 0, or the errno of the first write that failed; nothing more is written after it.
    int error() const { return error_; }

protected:
    int_type overflow(int_type ch) override;
    int sync() override;

private:
    bool drain();

    int fd_;
    int error_ = 0;
    std::array<char, 4096> buffer_;
};

} // namespace glint
