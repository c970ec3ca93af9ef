// The framing of a language client's messages: each one a header of "Name: value" lines,
// among them Content-Length, an empty line, then that many bytes of JSON.
#pragma once

#include <cstddef>
#include <string>

// A larger message is dropped as it arrives, unread, and answered with an error.
inline constexpr std::size_t kMessageByteLimit = std::size_t{64} << 20;

struct MessageReader {
    std::string pending;       // bytes received and not yet taken
    std::size_t dropping = 0;  // bytes of a message too large still to be thrown away
};

enum class FrameResult {
    message,    // body holds the next message
    needMore,   // the next message has not fully arrived
    badHeader,  // a header without a usable Content-Length was thrown away
    tooLarge,   // a message above kMessageByteLimit is being thrown away
};

// Takes the next message out of the bytes received; problem says what was wrong.
FrameResult nextMessage(MessageReader& reader, std::string& body, std::string& problem);

// A message with its header, ready to be written.
std::string framedMessage(const std::string& body);
