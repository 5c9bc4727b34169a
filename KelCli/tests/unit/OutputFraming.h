#pragma once
// Shared checks of the output modes' tests: draining the output queue, and
// splitting a framed output document into its content type and its body
// with a check that the announced length is the body's exact byte count.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "KelCli/Framework/ThreadSafeQueue.h"

namespace KelTest {

// Every text on the queue, in order; the queue is then empty.
inline std::vector<std::string> Drain(Orvalin::KelCli::TextQueue& queue)
{
    std::vector<std::string> texts;
    while (auto text = queue.TryPop(0)) {
        texts.push_back(*text);
    }
    return texts;
}

struct FramedDocument {
    std::string contentType;
    std::string body;
};

inline FramedDocument SplitFramed(const std::string& text)
{
    FramedDocument document;
    const std::string typePrefix = "Content-Type: ";
    const std::string lengthPrefix = "Content-Length: ";
    EXPECT_EQ(text.compare(0, typePrefix.size(), typePrefix), 0) << text;
    const auto typeEnd = text.find('\n');
    if (typeEnd == std::string::npos) {
        ADD_FAILURE() << "no header line end in: " << text;
        return document;
    }
    document.contentType = text.substr(typePrefix.size(), typeEnd - typePrefix.size());
    const auto lengthStart = typeEnd + 1;
    EXPECT_EQ(text.compare(lengthStart, lengthPrefix.size(), lengthPrefix), 0) << text;
    const auto lengthEnd = text.find('\n', lengthStart);
    if (lengthEnd == std::string::npos || lengthEnd + 1 >= text.size() || text[lengthEnd + 1] != '\n') {
        ADD_FAILURE() << "no empty line after the header in: " << text;
        return document;
    }
    const auto length =
        std::stoull(text.substr(lengthStart + lengthPrefix.size(), lengthEnd - lengthStart - lengthPrefix.size()));
    document.body = text.substr(lengthEnd + 2);
    EXPECT_EQ(length, document.body.size()) << "Content-Length must count the document's bytes: " << text;
    return document;
}

// The body of the one framed document on the queue, checked to carry the
// given content type; nothing when the queue held no text at all.
inline std::optional<std::string> OnlyFramedBody(Orvalin::KelCli::TextQueue& queue, const std::string& contentType)
{
    const auto texts = Drain(queue);
    EXPECT_EQ(texts.size(), 1u);
    if (texts.empty()) {
        return std::nullopt;
    }
    const auto framed = SplitFramed(texts.front());
    EXPECT_EQ(framed.contentType, contentType);
    return framed.body;
}

}  // namespace KelTest
