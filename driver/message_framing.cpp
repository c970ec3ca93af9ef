/*
 * Cuts a stream of received bytes into messages and builds the same framing for output.
 * nextMessage adds nothing to pending itself, so the bytes must be appended between calls, and as
 * each call yields at most one message, it is to be called again until it says needMore. A body
 * too large is discarded across calls through the reader's dropping count, which is served before
 * any new header is looked for.
 */
#include "driver/message_framing.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// A header longer than this without its empty line is not a header.
constexpr std::size_t kHeaderByteLimit = 8192;

bool sameLetters(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The Content-Length of a header (its lines without the empty one), or -1.
long long contentLength(std::string_view header) {
    long long length = -1;
    while (!header.empty()) {
        std::size_t end = header.find("\r\n");
        if (end == std::string_view::npos) end = header.size();
        const std::string_view line = header.substr(0, end);
        // The last line has no line end, so end + 2 would reach past the header without the min.
        header.remove_prefix(std::min(header.size(), end + 2));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return -1;
        if (!sameLetters(line.substr(0, colon), "content-length")) continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        // Fifteen digits at most keep the sum below far from overflowing a long long.
        if (value.empty() || value.size() > 15) return -1;
        length = 0;
        for (char c : value) {
            if (c < '0' || c > '9') return -1;
            length = length * 10 + (c - '0');
        }
    }
    return length;
}

}  // namespace

FrameResult nextMessage(MessageReader& reader, std::string& body, std::string& problem) {
    if (reader.dropping > 0) {
        const std::size_t dropped = std::min(reader.dropping, reader.pending.size());
        reader.pending.erase(0, dropped);
        reader.dropping -= dropped;
        if (reader.dropping > 0) return FrameResult::needMore;
    }
    const std::size_t headerEnd = reader.pending.find("\r\n\r\n");
    if (headerEnd == std::string::npos) {
        if (reader.pending.size() <= kHeaderByteLimit) return FrameResult::needMore;
        problem = "a message header of more than " + std::to_string(kHeaderByteLimit) +
                  " bytes without its end";
        reader.pending.clear();
        return FrameResult::badHeader;
    }
    const long long length = contentLength(std::string_view(reader.pending).substr(0, headerEnd));
    if (length < 0) {
        problem = "a message header without a valid Content-Length";
        // Only the header goes: without a length nobody knows where its body ends, so the next
        // call searches for a header right behind it.
        reader.pending.erase(0, headerEnd + 4);
        return FrameResult::badHeader;
    }
    const std::size_t bodyStart = headerEnd + 4;
    if (static_cast<unsigned long long>(length) > kMessageByteLimit) {
        problem = "a message of " + std::to_string(length) + " bytes, more than " +
                  std::to_string(kMessageByteLimit);
        reader.pending.erase(0, bodyStart);
        // With 100000000 bytes announced and 4096 of them here, dropping ends at 99995904, and
        // later calls throw those away before reading on.
        reader.dropping = static_cast<std::size_t>(length);
        const std::size_t dropped = std::min(reader.dropping, reader.pending.size());
        reader.pending.erase(0, dropped);
        reader.dropping -= dropped;
        return FrameResult::tooLarge;
    }
    // The subtraction cannot wrap, as the header's end was found within pending. The header stays
    // there and is parsed again next time.
    if (reader.pending.size() - bodyStart < static_cast<std::size_t>(length)) {
        return FrameResult::needMore;
    }
    body.assign(reader.pending, bodyStart, static_cast<std::size_t>(length));
    reader.pending.erase(0, bodyStart + static_cast<std::size_t>(length));
    return FrameResult::message;
}

std::string framedMessage(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}
