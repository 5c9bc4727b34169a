#pragma once
// The reader of the XML application file: a small, lenient reader made for
// that one file kind. It reads the whole file into one wide text, scans it
// once from left to right and builds elements (CXMLTag) with their
// attributes (CXMLAtt) under a root element of its own (CXMLFile). It knows
// no namespaces, document types, character sections or character references
// beyond five named entities, expands nothing else, fetches nothing and
// validates nothing but that every element it opened is closed (a file cut
// short is no application); it stops at the first error with a message that
// shows the position, the line and up to 80 characters on either side.
//
// Element text leaves the reader with every literally written apostrophe
// doubled, as the SQL text literals built from it need; attribute values
// are not treated that way.
//
// Positions in messages, like every length here, count UTF-16 code units.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "CommonLib/CString.h"

namespace Orvalin::Deployment {

// What the three classes share: the name of their class.
class CXmlObject {
public:
    virtual ~CXmlObject() = default;
    virtual std::wstring_view GetRuntimeClassName() const = 0;
};

class CXMLAtt : public CXmlObject {
public:
    std::wstring_view GetRuntimeClassName() const override { return L"CXMLAtt"; }

    virtual void SetName(const CString& name);
    virtual CString GetName() const;
    virtual void SetValue(const CString& value);
    virtual CString GetValue() const;
    virtual bool HasValue() const;

    // The texts without a copy.
    const CString& Name() const { return m_name; }
    const CString& Value() const { return m_value; }
    // Takes the value over without a copy.
    void TakeValue(CString value) { m_value = std::move(value); }

private:
    CString m_name;
    CString m_value;
};

// One element. Its children and attributes are kept in document order; each
// list has a position of its own that the First and Next operations move and
// that FindChild and FindAttribute leave on what they found (or at the end).
// Code that walks an element's children and, inside that walk, searches or
// walks the same element's children again saves the position around the
// inner use with PushChildPosition and PopChildPosition.
class CXMLTag : public CXmlObject {
public:
    CXMLTag();
    ~CXMLTag() override;
    CXMLTag(const CXMLTag&) = delete;
    CXMLTag& operator=(const CXMLTag&) = delete;

    std::wstring_view GetRuntimeClassName() const override { return L"CXMLTag"; }

    virtual CXMLAtt* GetFirstAttribute();
    virtual CXMLAtt* GetNextAttribute();
    virtual CXMLTag* GetFirstChild();
    virtual CXMLTag* GetNextChild();
    virtual CXMLTag* GetParent();
    // The first attribute, or child, whose name equals the name exactly.
    virtual CXMLAtt* FindAttribute(const CString& name);
    virtual CXMLTag* FindChild(const CString& name);
    virtual CXMLAtt* AddAttribute(const CString& name, const CString& value);
    virtual CXMLAtt* AddAttribute(const CString& name);
    virtual CXMLAtt* NewAttribute();
    virtual CXMLTag* AddChild(const CString& name, const CString& value);
    virtual CXMLTag* AddChild(const CString& name);
    virtual CXMLTag* NewChild();
    virtual void SetName(const CString& name);
    virtual CString GetName() const;
    virtual void SetValue(const CString& value);
    virtual CString GetValue() const;
    virtual bool HasValue() const;
    virtual bool HasChildren() const;
    virtual bool HasAttributes() const;
    virtual void SetParent(CXMLTag* parent);

    void PushChildPosition();
    // Restores the position saved last; nothing on an empty stack.
    void PopChildPosition();

    // The texts and lists without a copy and without moving a position.
    const CString& Name() const { return m_name; }
    const CString& Value() const { return m_value; }
    // Takes the value over without a copy.
    void TakeValue(CString value) { m_value = std::move(value); }
    std::size_t ChildCount() const { return m_children.size(); }
    CXMLTag* ChildAt(std::size_t index) const { return m_children[index].get(); }
    std::size_t AttributeCount() const { return m_attributes.size(); }
    CXMLAtt* AttributeAt(std::size_t index) const { return m_attributes[index].get(); }

private:
    friend class CXMLFile;

    std::vector<std::unique_ptr<CXMLTag>> m_children;
    std::size_t m_childPosition = 0;
    std::vector<std::size_t> m_savedChildPositions;
    std::vector<std::unique_ptr<CXMLAtt>> m_attributes;
    std::size_t m_attributePosition = 0;
    std::int32_t m_childrenAdded = 0;
    std::int32_t m_attributesAdded = 0;
    CString m_name;
    CString m_value;
    CXMLTag* m_parent = nullptr;
};

// One document: the file's text and the tree read from it under a root
// element whose name is the root name.
class CXMLFile : public CXmlObject {
public:
    CXMLFile();
    ~CXMLFile() override;
    CXMLFile(const CXMLFile&) = delete;
    CXMLFile& operator=(const CXMLFile&) = delete;

    std::wstring_view GetRuntimeClassName() const override { return L"CXMLFile"; }

    virtual bool IsParsed() const;
    // Reads the file into the document text: as UTF-16 little-endian text
    // exactly as stored when the Unicode test accepts its first bytes (a
    // byte-order mark stays the first character), else as 8-bit text with
    // CR LF read as LF. False, with the error text, when the file cannot be
    // read; the error text is not cleared otherwise. std::runtime_error "The
    // file system item <path> is not a file" for anything but a regular file,
    // TextConversionError (naming the file and the line) for a lone
    // surrogate, "Operation has been cancelled" once the cancel flag is set.
    virtual bool OpenFile();
    // Builds the tree under the root from the document text. False on an
    // empty text (no message), at the first error (with its message) and
    // when the text ends with elements left open ("The element <name>
    // opened at line <n> is never closed: ...", naming the outermost).
    // Looks at the cancel flag as it goes.
    virtual bool Parse();
    // The command's cancel flag, which reading and parsing look at; it must
    // outlive the document. None by default.
    void SetCancelFlag(const std::atomic<bool>* cancelFlag) { m_cancelFlag = cancelFlag; }
    virtual void SetRootName(const CString& name);
    virtual void SetFileName(const CString& path);
    // Appends to the array each distinct element name of the subtree of the
    // root's first child, in document order; the array is expected empty.
    virtual void CollectTagNames(std::vector<CString>& names);

    const CString& FileName() const { return m_fileName; }
    const CString& RootName() const { return m_rootName; }
    // The message of the last failure; the owner may also set it.
    const CString& ErrorText() const { return m_errorText; }
    CString& ErrorText() { return m_errorText; }
    const CString& DocumentText() const { return m_documentText; }
    std::int32_t UnicodeFlag() const { return m_unicode; }
    CXMLTag& Root() { return *m_root; }
    const CXMLTag& Root() const { return *m_root; }

protected:
    std::int32_t m_tagNameCounter = 0;
    bool m_parsed = false;
    CString m_fileName;
    CString m_rootName;
    CString m_documentText;
    std::int32_t m_unicode = 0;
    CString m_errorText;
    std::unique_ptr<CXMLTag> m_root;
    const std::atomic<bool>* m_cancelFlag = nullptr;

    // Gives back the document text's memory once the tree is built: a long
    // application is never held twice over.
    void ReleaseDocumentText() { CString().swap(m_documentText); }

private:
    void SetParseError(const wchar_t* format, const CString* name, std::size_t position);
    // The number of the line of the document text that holds the position.
    std::size_t LineAt(std::size_t position) const;
};

// Entity decoding as the reader does it: "&lt;", "&gt;", "&amp;", "&apos;"
// and "&quot;", each replaced everywhere in this order; nothing else.
CString DecodeXmlEntities(CString text);

}  // namespace Orvalin::Deployment
