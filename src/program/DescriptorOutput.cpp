/*
 * Collects output in a fixed buffer and writes it to the descriptor when the buffer fills, on a
 * flush and on destruction.
 */
#include "program/DescriptorOutput.h"

#include <cerrno>
#include <unistd.h>

namespace glint {

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorOutput::~DescriptorOutput() {
    drain();
}

bool DescriptorOutput::drain() {
    // A short write moves on by n and goes round again, and EINTR retries. After a failure the
    // setp below still empties the buffer, dropping what was unwritten.
    for (const char* at = pbase(); error_ == 0 && at < pptr();) {
        const ssize_t n = ::write(fd_, at, static_cast<std::size_t>(pptr() - at));
        if (n > 0)
            at += n;
        else if (n == 0 || errno != EINTR)
            error_ = n == 0 ? EIO : errno;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type ch) {
    if (!drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

int DescriptorOutput::sync() {
    return drain() ? 0 : -1;
}

} // namespace glint
