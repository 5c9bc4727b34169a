#pragma once
// Look-ups in the element tree of an XML application file that leave every
// child and attribute position where it is, so that a caller's walk over
// the same element is never disturbed.
#include <string_view>

#include "CommonLib/CString.h"
#include "Deployment/Xml/XMLFile.h"

namespace Orvalin::Deployment::XapTree {

// The first child whose name equals the name exactly, or null.
CXMLTag* FirstChild(const CXMLTag* tag, std::wstring_view name);
// The last child of that exact name, or null.
CXMLTag* LastChild(const CXMLTag* tag, std::wstring_view name);
// The first child whose name equals the name in any letter case, or null.
CXMLTag* FirstChildIgnoringCase(const CXMLTag* tag, std::wstring_view name);
// The text of the first child of that exact name; empty without one.
CString ChildText(const CXMLTag* tag, std::wstring_view name);

// The first, or last, attribute of that exact name, or null.
const CXMLAtt* FirstAttribute(const CXMLTag* tag, std::wstring_view name);
const CXMLAtt* LastAttribute(const CXMLTag* tag, std::wstring_view name);
// The value of the element's first attribute, whatever its name; empty without one.
CString FirstAttributeValue(const CXMLTag* tag);
// Whether the element's first attribute has that exact name.
bool FirstAttributeIs(const CXMLTag* tag, std::wstring_view name);

}  // namespace Orvalin::Deployment::XapTree
