/*
 * Turns a document's text into a tree of elements and offers the searches and walks over it. The
 * calls run in order: file and root name are set, OpenFile loads the text, Parse scans it and
 * hangs elements under the root, and then the tree is walked or CollectTagNames is called. Each
 * element owns its children and attributes, so the plain pointers handed out live only as long as
 * the tree. Parse, the destructor and CollectTagNames keep their own lists of elements in place of
 * recursion, which lets nesting go as deep as memory allows.
 */
#include "Deployment/Xml/XMLFile.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextEncoding.h"
#include "CommonLib/TextHelpers.h"
#include "Deployment/Xml/XapText.h"

namespace Orvalin::Deployment {

namespace {

// The white space that text of only white space consists of.
constexpr std::wstring_view kXmlWhiteSpace = L" \t\n\v\f\r";

constexpr std::size_t kExcerptUnits = 80;

// Appends the run with every apostrophe doubled, in one allocation at most.
void AppendDoublingApostrophes(CString& pending, std::wstring_view run)
{
    // Counting first gives the exact final size: "it's" needs 4 + 1 = 5 characters.
    const auto quotes = static_cast<std::size_t>(std::count(run.begin(), run.end(), L'\''));
    if (pending.capacity() < pending.size() + run.size() + quotes)
        pending.reserve(pending.size() + run.size() + quotes);
    std::size_t start = 0;
    for (std::size_t quote = run.find(L'\''); quote != std::wstring_view::npos; quote = run.find(L'\'', start)) {
        // The piece runs up to and including the apostrophe; the second append adds its double.
        pending.append(run.substr(start, quote + 1 - start)).append(1, L'\'');
        start = quote + 1;
    }
    pending.append(run.substr(start));
}

// Where a text of UTF-16 units begins that ends at `end` (a character index)
// and holds at most `units` UTF-16 units, a character beyond U+FFFF never cut.
std::size_t StartOfLastUnits(std::wstring_view text, std::size_t end, std::size_t units)
{
    // Walks backwards from the end, adding up widths. With 79 of 80 units used, a character of
    // width 2 no longer fits and the walk stops before it.
    std::size_t start = end;
    std::size_t used = 0;
    while (start > 0) {
        const std::size_t width = static_cast<char32_t>(text[start - 1]) >= 0x10000 ? 2 : 1;
        if (used + width > units)
            break;
        used += width;
        --start;
    }
    return start;
}

}  // namespace

CString DecodeXmlEntities(CString text)
{
    if (text.find(L'&') == CString::npos)
        return text;
    // Each replacement works on the result of the one before, so the order is part of the outcome:
    // "&amp;lt;" ends as "&lt;", because the pass for "&lt;" has already run.
    text = ReplaceAll(text, L"&lt;", L"<");
    text = ReplaceAll(text, L"&gt;", L">");
    text = ReplaceAll(text, L"&amp;", L"&");
    text = ReplaceAll(text, L"&apos;", L"'");
    return ReplaceAll(text, L"&quot;", L"\"");
}

// ------------------------------------------------------------------ CXMLAtt

void CXMLAtt::SetName(const CString& name)
{
    m_name = name;
}

CString CXMLAtt::GetName() const
{
    return m_name;
}

void CXMLAtt::SetValue(const CString& value)
{
    m_value = value;
}

CString CXMLAtt::GetValue() const
{
    return m_value;
}

bool CXMLAtt::HasValue() const
{
    return !m_value.empty();
}

// ------------------------------------------------------------------ CXMLTag

CXMLTag::CXMLTag() = default;

CXMLTag::~CXMLTag()
{
    // Attributes first, then the children with their subtrees. A deep tree
    // is taken down without recursion, so no nesting depth can exhaust the
    // stack.
    m_attributes.clear();
    std::vector<std::unique_ptr<CXMLTag>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<CXMLTag> tag = std::move(pending.back());
        pending.pop_back();
        if (!tag)
            continue;
        tag->m_attributes.clear();
        // The children leave the element before it is destroyed at the end of this turn, so its
        // own destructor finds an empty list and goes no deeper.
        for (auto& child : tag->m_children)
            pending.push_back(std::move(child));
        tag->m_children.clear();
    }
}

CXMLAtt* CXMLTag::GetFirstAttribute()
{
    m_attributePosition = 0;
    return m_attributes.empty() ? nullptr : m_attributes.front().get();
}

// The position stops at the list's size, so further calls past the end keep returning null until
// GetFirstAttribute or FindAttribute sets it anew.
CXMLAtt* CXMLTag::GetNextAttribute()
{
    if (m_attributePosition < m_attributes.size())
        ++m_attributePosition;
    return m_attributePosition < m_attributes.size() ? m_attributes[m_attributePosition].get() : nullptr;
}

CXMLTag* CXMLTag::GetFirstChild()
{
    m_childPosition = 0;
    return m_children.empty() ? nullptr : m_children.front().get();
}

CXMLTag* CXMLTag::GetNextChild()
{
    if (m_childPosition < m_children.size())
        ++m_childPosition;
    return m_childPosition < m_children.size() ? m_children[m_childPosition].get() : nullptr;
}

CXMLTag* CXMLTag::GetParent()
{
    return m_parent;
}

CXMLAtt* CXMLTag::FindAttribute(const CString& name)
{
    if (m_attributesAdded <= 0)
        return nullptr;
    // The member itself is the loop counter, so a hit leaves the position on the attribute found:
    // after a hit at index 2, GetNextAttribute returns index 3. After a miss it returns null.
    for (m_attributePosition = 0; m_attributePosition < m_attributes.size(); ++m_attributePosition) {
        if (m_attributes[m_attributePosition]->Name() == name)
            return m_attributes[m_attributePosition].get();
    }
    return nullptr;
}

CXMLTag* CXMLTag::FindChild(const CString& name)
{
    if (m_childrenAdded <= 0)
        return nullptr;
    // Moves the same position that GetFirstChild and GetNextChild use. A search inside a walk over
    // these children therefore makes the walk go on from the child found, or end after a miss.
    for (m_childPosition = 0; m_childPosition < m_children.size(); ++m_childPosition) {
        if (m_children[m_childPosition]->Name() == name)
            return m_children[m_childPosition].get();
    }
    return nullptr;
}

CXMLAtt* CXMLTag::AddAttribute(const CString& name, const CString& value)
{
    CXMLAtt* attribute = NewAttribute();
    attribute->SetName(name);
    attribute->SetValue(value);
    return attribute;
}

CXMLAtt* CXMLTag::AddAttribute(const CString& name)
{
    CXMLAtt* attribute = NewAttribute();
    attribute->SetName(name);
    return attribute;
}

// The list holds pointers to separately allocated attributes, so the returned pointer stays valid
// when the list grows. The counter rises with the list, as HasAttributes and FindAttribute go by
// the counter.
CXMLAtt* CXMLTag::NewAttribute()
{
    m_attributes.push_back(std::make_unique<CXMLAtt>());
    ++m_attributesAdded;
    return m_attributes.back().get();
}

CXMLTag* CXMLTag::AddChild(const CString& name, const CString& value)
{
    CXMLTag* child = NewChild();
    child->SetName(name);
    child->SetValue(value);
    return child;
}

CXMLTag* CXMLTag::AddChild(const CString& name)
{
    CXMLTag* child = NewChild();
    child->SetName(name);
    return child;
}

CXMLTag* CXMLTag::NewChild()
{
    auto child = std::make_unique<CXMLTag>();
    // The link upwards does not own; the parent's list owns the child. Parse climbs back through
    // this link when an element closes.
    child->m_parent = this;
    m_children.push_back(std::move(child));
    ++m_childrenAdded;
    return m_children.back().get();
}

void CXMLTag::SetName(const CString& name)
{
    m_name = name;
}

CString CXMLTag::GetName() const
{
    return m_name;
}

void CXMLTag::SetValue(const CString& value)
{
    m_value = value;
}

CString CXMLTag::GetValue() const
{
    return m_value;
}

bool CXMLTag::HasValue() const
{
    return !m_value.empty();
}

// Goes by the counter that NewChild raises together with the list, so a new way of adding children
// has to raise it as well.
bool CXMLTag::HasChildren() const
{
    return m_childrenAdded > 0;
}

bool CXMLTag::HasAttributes() const
{
    return m_attributesAdded > 0;
}

// Changes only the link upwards; no child list is touched and ownership stays where it was.
void CXMLTag::SetParent(CXMLTag* parent)
{
    m_parent = parent;
}

// Saved positions form a stack, so nested walks may each save and restore, in reverse order.
// Saving at index 3, searching and restoring makes GetNextChild go on with index 4.
void CXMLTag::PushChildPosition()
{
    m_savedChildPositions.push_back(m_childPosition);
}

void CXMLTag::PopChildPosition()
{
    if (m_savedChildPositions.empty())
        return;
    m_childPosition = m_savedChildPositions.back();
    m_savedChildPositions.pop_back();
}

// ----------------------------------------------------------------- CXMLFile

CXMLFile::CXMLFile() : m_root(std::make_unique<CXMLTag>()) {}

CXMLFile::~CXMLFile() = default;

bool CXMLFile::IsParsed() const
{
    return m_parsed;
}

void CXMLFile::SetRootName(const CString& name)
{
    m_rootName = name;
}

void CXMLFile::SetFileName(const CString& path)
{
    m_fileName = path;
}

bool CXMLFile::OpenFile()
{
    // The old text is dropped before the new file is read, so that the two need not be in memory
    // together.
    m_documentText.clear();
    m_documentText.shrink_to_fit();
    m_unicode = 0;
    const CString failure = L"An attempt to open the file\n" + m_fileName + L"\nHas Failed!";
    // A file that cannot be opened for the test cannot be read either: the
    // read below reports it.
    m_unicode = GetFileOpenMode(m_fileName) == FileOpenMode::Unicode ? 1 : 0;
    std::optional<std::wstring> text =
        ReadTextFile(m_fileName, m_unicode != 0 ? FileOpenMode::Unicode : FileOpenMode::Text, m_cancelFlag);
    if (!text) {
        m_errorText = failure;
        return false;
    }
    // Checked before the text is stored: if this throws, the document text stays empty and Parse
    // would return false.
    RequireConvertibleText(*text, m_fileName);
    m_documentText = std::move(*text);
    // SetRootName only stores the name; it reaches the tree here, after a successful read.
    m_root->SetName(m_rootName);
    return true;
}

// One loop turn handles one piece: a white space character, a text run, a comment, a declaration
// or a tag. "current" is the element being filled, "open" mirrors the path from below the root
// down to it, and "pending" holds text not yet given to an element. On failure the elements built
// so far stay under the root and m_parsed is not set.
bool CXMLFile::Parse()
{
    const std::wstring_view text = m_documentText;
    if (text.empty())
        return false;

    m_root->SetParent(m_root.get());
    CXMLTag* current = m_root.get();
    // Each element still open, the outermost first, with where it began: a
    // document that ends before closing them is cut short, not complete.
    std::vector<std::pair<CXMLTag*, std::size_t>> open;
    const auto close = [&] {
        // The root is its own parent: closing it leaves it current.
        if (current == m_root.get())
            return;
        // Both steps belong together: the last entry of "open" is "current" whenever that is not
        // the root.
        current = current->GetParent();
        open.pop_back();
    };
    // Opening and closing tags empty this text, while comments and declarations leave it alone:
    // "ab" and "cd" on either side of a comment become "abcd".
    CString pending;
    std::size_t position = 0;
    const std::size_t size = text.size();
    std::optional<CancellationCheck> cancellation;
    if (m_cancelFlag != nullptr)
        cancellation.emplace(*m_cancelFlag);
    std::size_t steps = 0;

    while (position < size) {
        // The mask lets the check through on every 4096th turn (4096, 8192 and so on), which keeps
        // its cost out of the other turns. Turns are counted, not characters: a long text run is
        // one turn.
        if (cancellation && (++steps & 0xFFF) == 0)
            cancellation->Check();
        const wchar_t c = text[position];
        // Drops these characters only between markup and at the start of a text run. Once another
        // character, even a space, has begun a run, they are kept: of LF, TAB, "ab", LF the run
        // keeps "ab" and the last LF.
        if (c == L'\t' || c == L'\n' || c == L'\r') {
            ++position;
            continue;
        }
        if (c != L'<') {
            // A text run, up to the next markup.
            const std::size_t next = text.find(L'<', position);
            // After the last markup only TAB, LF and CR may follow; any other character there ends
            // the parse with this error.
            if (next == std::wstring_view::npos) {
                SetParseError(
                    L"The value for tag %s was not terminated (i.e. no trailing <) at position "
                    L"%d\nBefore: %s\nAfter: %s",
                    &current->Name(), position);
                return false;
            }
            AppendDoublingApostrophes(pending, text.substr(position, next - position));
            if (pending.find(L"&#xD;") != CString::npos) {
                // The pair goes first. Were the single "&#xD;" removed before it, each pair would
                // leave its "&#xA;" behind in the text.
                pending = ReplaceAll(pending, L"&#xD;&#xA;", L"");
                pending = ReplaceAll(pending, L"&#xD;", L"");
            }
            position = next;
            continue;
        }

        // The first ">" ends a tag. Comments and "<?" declarations look for their own ending
        // below, since a ">" may occur within them.
        const std::size_t end = text.find(L'>', position);
        if (end == std::wstring_view::npos) {
            SetParseError(L"An opening < was found without a correspond close > at position %d\nBefore: %s\nAfter: %s",
                          nullptr, position);
            return false;
        }
        // Always inside the text, because a ">" was found after the position. For an empty pair of
        // brackets this is the ">" itself, and an element with an empty name is opened.
        const wchar_t kind = text[position + 1];
        if (kind == L'!') {
            // The distance counts from the "<" up to the ">", so at least one character has to
            // stand between "<!" and ">".
            if (end - position < 3) {
                SetParseError(
                    L"An opening comment <!-- was found without a correspond close --> at position "
                    L"%d\nBefore: %s\nAfter: %s",
                    nullptr, position);
                return false;
            }
            if (text.compare(position, 4, L"<!--") == 0) {
                const std::size_t close = text.find(L"-->", position);
                if (close == std::wstring_view::npos) {
                    SetParseError(
                        L"An opening comment <!-- was found without a correspond close --> at position "
                        L"%d\nBefore: %s\nAfter: %s",
                        nullptr, position);
                    return false;
                }
                // Skips the three characters of the ending; the pending text is kept.
                position = close + 3;
                continue;
            }
            // Any other "<!" markup reads as an opening tag.
        } else if (kind == L'/') {
            // Starts behind the "</" and is compared exactly, with nothing trimmed: a space before
            // the ">" makes the names differ.
            const std::wstring_view name = text.substr(position + 2, end - position - 2);
            if (name != current->Name()) {
                SetParseError(
                    L"The closing tag did not match the opening tag for %s at position %d\nBefore: "
                    L"%s\nAfter: %s",
                    &current->Name(), position);
                return false;
            }
            // Only text since the last tag counts: with "x" before a child and "y" after it, the
            // element's value is "y". Text of white space alone sets no value, but white space
            // around other text is kept. The value has to be stored before close() moves "current"
            // to the parent.
            if (pending.find_first_not_of(kXmlWhiteSpace) != CString::npos)
                current->TakeValue(DecodeXmlEntities(std::move(pending)));
            close();
            // Discards text of only white space, and also gives the string a known state again
            // after the move above.
            pending.clear();
            position = end + 1;
            continue;
        } else if (kind == L'?') {
            const std::size_t close = text.find(L"?>", position);
            if (close == std::wstring_view::npos) {
                SetParseError(
                    L"An opening XML declaration <? was found without a correspond close ?> at position "
                    L"%d\nBefore: %s\nAfter: %s",
                    nullptr, position);
                return false;
            }
            position = close + 2;
            continue;
        }

        // An opening tag: the name runs to a space, a "/" or the ">".
        // TAB, LF and CR inside the name are dropped.
        const std::wstring_view inside = text.substr(position + 1, end - position - 1);
        // With neither a space nor a "/" the search yields the largest number and the minimum
        // picks the whole length, so "i" equals "end". For a tag at position 10 with the name "ab"
        // and a space behind it, "i" is 13.
        const std::size_t nameLength = std::min(inside.find_first_of(L" /"), inside.size());
        const std::size_t i = position + 1 + nameLength;
        CString name(inside.substr(0, nameLength));
        if (name.find_first_of(L"\t\n\r") != CString::npos)
            std::erase_if(name, [](wchar_t n) { return n == L'\t' || n == L'\n' || n == L'\r'; });
        current = current->AddChild(name);
        // Keeps the position of the "<" so that an element never closed can be reported with the
        // line it began on.
        open.emplace_back(current, position);
        // Text of the parent from before this child is dropped here.
        pending.clear();
        if (i == end) {
            position = end + 1;
        } else if (text[i] == L'/') {
            // The character after the "/" exists, since "i" lies before "end".
            if (text[i + 1] != L'>') {
                SetParseError(
                    L"A tag name %s ended with a / indicating no attributes but was not folowed by a > at "
                    L"position %d\nBefore: %s\nAfter: %s",
                    &current->Name(), i);
                return false;
            }
            close();
            position = end + 1;
        } else {
            // Attributes, up to the ">": a ">" cannot stand inside a value.
            enum class Mode { Name, Value, Quoted } mode = Mode::Name;
            // An attribute passes through three modes: Name up to the "=", Value up to the opening
            // quote, Quoted up to the closing quote, and then Name again for the next one.
            CString attributeName;
            CString attributeValue;
            for (std::size_t a = i + 1; a < end; ++a) {
                const wchar_t n = text[a];
                if (mode == Mode::Quoted && n != L'"') {
                    // The value up to its closing quote (or the ">") as it
                    // stands, taken whole: a long value is never grown piece
                    // by piece.
                    const std::wstring_view rest = text.substr(a, end - a);
                    const std::size_t length = std::min(rest.find(L'"'), rest.size());
                    attributeValue.append(rest.substr(0, length));
                    // The loop's own step adds the missing one and lands on the closing quote:
                    // with "abc" starting at 20, "a" becomes 22 and then 23. The length is at
                    // least 1, as the character at "a" is no quote.
                    a += length - 1;
                    continue;
                }
                switch (n) {
                    case L' ':
                        // Spaces between attributes arrive in Name mode and are dropped, so they
                        // do not end up in the next name.
                        if (mode != Mode::Name)
                            attributeValue += n;
                        break;
                    case L'=':
                        if (mode == Mode::Name)
                            mode = Mode::Value;
                        else
                            attributeValue += n;
                        break;
                    case L'"':
                        if (mode == Mode::Name) {
                            attributeName += n;
                        } else if (mode == Mode::Value) {
                            mode = Mode::Quoted;
                        } else {
                            // Only a closing quote adds an attribute. A name or value still
                            // unfinished at the ">" is discarded with its locals.
                            CXMLAtt* attribute = current->NewAttribute();
                            attribute->SetName(attributeName);
                            attribute->TakeValue(DecodeXmlEntities(std::move(attributeValue)));
                            attributeName.clear();
                            attributeValue.clear();
                            mode = Mode::Name;
                        }
                        break;
                    // In a tag that ends in "/>" the slash is added to a name that the ">" then
                    // discards, so it leaves no attribute.
                    case L'/':
                        // Outside a quoted value the element is complete at once.
                        if (mode != Mode::Quoted)
                            close();
                        (mode == Mode::Name ? attributeName : attributeValue) += n;
                        break;
                    default:
                        (mode == Mode::Name ? attributeName : attributeValue) += n;
                        break;
                }
            }
            position = end + 1;
        }
    }
    // A "<!" declaration has no closing tag; every element has one.
    const auto declaration = [](const std::pair<CXMLTag*, std::size_t>& element) {
        return element.first->Name().starts_with(L'!');
    };
    // The list runs from the outermost element inwards, so the first entry that is no declaration
    // is the one to name. With "!DOCTYPE", "App" and "Page" open, the message names "App" and
    // counts 2 elements.
    const auto first = std::find_if_not(open.begin(), open.end(), declaration);
    if (first != open.end()) {
        const auto count = static_cast<std::size_t>(std::count_if(first, open.end(), std::not_fn(declaration)));
        m_errorText = L"The element <" + first->first->Name() + L"> opened at line " +
                      std::to_wstring(LineAt(first->second)) + L" is never closed: the document ends with " +
                      std::to_wstring(count) + (count == 1 ? L" element" : L" elements") + L" left open";
        return false;
    }
    // Reached only when no element other than "<!" declarations is left open.
    m_parsed = true;
    return true;
}

std::size_t CXMLFile::LineAt(std::size_t position) const
{
    const std::wstring_view text = std::wstring_view(m_documentText).substr(0, position);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), L'\n')) + 1;
}

void CXMLFile::SetParseError(const wchar_t* format, const CString* name, std::size_t position)
{
    const std::wstring_view text = m_documentText;
    // Before: the 80 units before the position and the character at it;
    // after: at most 80 units from the position.
    const std::size_t beforeStart = StartOfLastUnits(text, position, kExcerptUnits);
    // The extra 1 takes in the character at the position, which therefore shows at the end of the
    // first excerpt and at the start of the second.
    const std::wstring_view before = text.substr(beforeStart, position + 1 - beforeStart);
    const std::wstring_view after = Utf16Prefix(text.substr(position), kExcerptUnits);
    // The position as the reader counts it, then the line a person looks at.
    const std::wstring unitPosition =
        std::to_wstring(Utf16Length(text.substr(0, position))) + L" (line " + std::to_wstring(LineAt(position)) + L")";
    // The values follow the order of the placeholders: formats that begin with a name need it
    // passed, the others need null, or the values would shift by one place.
    if (name)
        m_errorText = FormatText(format, {*name, unitPosition, before, after});
    else
        m_errorText = FormatText(format, {unitPosition, before, after});
}

void CXMLFile::CollectTagNames(std::vector<CString>& names)
{
    // Holds the index of the last name added, so -1 means none; it stays there when the root has
    // no children.
    m_tagNameCounter = -1;
    if (!m_root->HasChildren() || m_root->ChildCount() == 0)
        return;
    // Pre-order without recursion: an element, then each of its children
    // with their subtrees.
    std::vector<const CXMLTag*> stack{m_root->ChildAt(0)};
    while (!stack.empty()) {
        const CXMLTag* tag = stack.back();
        stack.pop_back();
        bool known = false;
        // Looks through the names gathered so far, so the time grows with the number of elements
        // times the number of distinct names.
        for (std::int32_t i = 0; i <= m_tagNameCounter && static_cast<std::size_t>(i) < names.size(); ++i) {
            if (names[static_cast<std::size_t>(i)] == tag->Name()) {
                known = true;
                break;
            }
        }
        if (!known) {
            ++m_tagNameCounter;
            names.push_back(tag->Name());
        }
        // Pushed last to first, because the stack gives back the newest entry: for children A, B,
        // C the next one taken is A, followed by its whole subtree before B.
        for (std::size_t child = tag->ChildCount(); child > 0; --child)
            stack.push_back(tag->ChildAt(child - 1));
    }
}

}  // namespace Orvalin::Deployment
