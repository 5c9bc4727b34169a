#pragma once
// The framed documents of the program's JSON and XML output modes: each a
// Content-Type and a Content-Length line, a blank line and exactly that many
// bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KelTest {

struct Document {
    std::string contentType;
    std::string body;
};

// Splits standard output into framed documents; anything between documents
// (unframed texts) is returned in `unframed`.
inline std::vector<Document> SplitDocuments(const std::string& out, std::string& unframed)
{
    std::vector<Document> documents;
    const std::string typePrefix = "Content-Type: ";
    const std::string lengthPrefix = "Content-Length: ";
    std::size_t at = 0;
    while (at < out.size()) {
        const auto next = out.find(typePrefix, at);
        if (next == std::string::npos) {
            unframed += out.substr(at);
            break;
        }
        unframed += out.substr(at, next - at);
        const auto typeEnd = out.find('\n', next);
        const auto lengthEnd = out.find('\n', typeEnd + 1);
        EXPECT_EQ(out.compare(typeEnd + 1, lengthPrefix.size(), lengthPrefix), 0);
        EXPECT_EQ(out[lengthEnd + 1], '\n');
        const auto length = std::stoull(out.substr(typeEnd + 1 + lengthPrefix.size()));
        Document document;
        document.contentType = out.substr(next + typePrefix.size(), typeEnd - next - typePrefix.size());
        document.body = out.substr(lengthEnd + 2, length);
        EXPECT_EQ(document.body.size(), length) << "document shorter than announced";
        documents.push_back(document);
        at = lengthEnd + 2 + length;
    }
    return documents;
}

}  // namespace KelTest
