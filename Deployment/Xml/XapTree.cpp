/*
 * Searches an element's direct children or attributes by index, without descending further. A null
 * element counts as one with nothing in it, so look-ups can be nested: FirstChild(FirstChild(root,
 * a), b) gives null when either level is missing. The pointers returned are those the element
 * itself hands out.
 */
#include "Deployment/Xml/XapTree.h"

#include "CommonLib/CaseCompare.h"

namespace Orvalin::Deployment::XapTree {

CXMLTag* FirstChild(const CXMLTag* tag, std::wstring_view name)
{
    if (!tag)
        return nullptr;
    for (std::size_t i = 0; i < tag->ChildCount(); ++i) {
        if (tag->ChildAt(i)->Name() == name)
            return tag->ChildAt(i);
    }
    return nullptr;
}

CXMLTag* LastChild(const CXMLTag* tag, std::wstring_view name)
{
    if (!tag)
        return nullptr;
    // The index is unsigned, so i runs one above the position: three children are visited as 2, 1,
    // 0, and with none the body is skipped.
    for (std::size_t i = tag->ChildCount(); i > 0; --i) {
        if (tag->ChildAt(i - 1)->Name() == name)
            return tag->ChildAt(i - 1);
    }
    return nullptr;
}

CXMLTag* FirstChildIgnoringCase(const CXMLTag* tag, std::wstring_view name)
{
    if (!tag)
        return nullptr;
    for (std::size_t i = 0; i < tag->ChildCount(); ++i) {
        if (EqualsIgnoreAsciiCase(tag->ChildAt(i)->Name(), name))
            return tag->ChildAt(i);
    }
    return nullptr;
}

CString ChildText(const CXMLTag* tag, std::wstring_view name)
{
    const CXMLTag* child = FirstChild(tag, name);
    // A missing child and a child with an empty value look the same here; FirstChild tells them
    // apart.
    return child ? child->Value() : CString();
}

const CXMLAtt* FirstAttribute(const CXMLTag* tag, std::wstring_view name)
{
    if (!tag)
        return nullptr;
    for (std::size_t i = 0; i < tag->AttributeCount(); ++i) {
        if (tag->AttributeAt(i)->Name() == name)
            return tag->AttributeAt(i);
    }
    return nullptr;
}

const CXMLAtt* LastAttribute(const CXMLTag* tag, std::wstring_view name)
{
    if (!tag)
        return nullptr;
    // Counts down like LastChild, so the latest of several equal names wins.
    for (std::size_t i = tag->AttributeCount(); i > 0; --i) {
        if (tag->AttributeAt(i - 1)->Name() == name)
            return tag->AttributeAt(i - 1);
    }
    return nullptr;
}

CString FirstAttributeValue(const CXMLTag* tag)
{
    return tag && tag->AttributeCount() > 0 ? tag->AttributeAt(0)->Value() : CString();
}

bool FirstAttributeIs(const CXMLTag* tag, std::wstring_view name)
{
    // The count is tested first, so AttributeAt(0) is not called on an element without attributes.
    return tag && tag->AttributeCount() > 0 && tag->AttributeAt(0)->Name() == name;
}

}  // namespace Orvalin::Deployment::XapTree
