// Reads variables of libxml2 (a table and a text): linking this lazily must
// fail and name them.
#include <libxml/chvalid.h>
#include <libxml/parserInternals.h>

int KelLazyIsBaseChar(unsigned int character)
{
    return xmlCharInRange(character, &xmlIsBaseCharGroup);
}

const xmlChar* KelLazyTextNodeName()
{
    return xmlStringText;
}
