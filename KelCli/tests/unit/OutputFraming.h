#pragma once
// Splits a framed output document into its content type and its body, and
// checks that the announced length is the body's exact byte count.
#include <gtest/gtest.h>

#include <string>

namespace KelTest {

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
    const auto length = std::stoull(text.substr(lengthStart + lengthPrefix.size(), lengthEnd - lengthStart - lengthPrefix.size()));
    document.body = text.substr(lengthEnd + 2);
    EXPECT_EQ(length, document.body.size()) << "Content-Length must count the document's bytes: " << text;
    return document;
}

}  // namespace KelTest
