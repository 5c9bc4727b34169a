#pragma once
// The twelve indicator and value pairs of a template link read (the 'L'
// attribute row of an object, or a source mapping's two template columns in
// the same shape), bound as result columns after any others.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "CommonLib/CString.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "TemplateTypes/VqlTemplateCom_Helpers.h"

namespace Orvalin {

inline constexpr int TemplateLinkPairs = 12;

class TemplateLinkColumns {
public:
    // Declares the twelve indicators, then the twelve values.
    explicit TemplateLinkColumns(MetaBoundColumns& columns) : m_columns(columns)
    {
        for (int n = 0; n < TemplateLinkPairs; ++n)
            m_indicators.push_back(columns.AddText(1));
        for (int n = 0; n < TemplateLinkPairs; ++n)
            m_values.push_back(columns.AddInteger());
    }

    // Calls onPair(indicator, value) for every pair of the row fetched last
    // whose indicator and value are both present, in order.
    template <typename OnPair>
    void ForEachPair(OnPair onPair) const
    {
        for (int n = 0; n < TemplateLinkPairs; ++n) {
            const CString indicator = m_columns.Text(m_indicators[n]);
            if (indicator.empty() || m_columns.IsNull(m_values[n]))
                continue;
            onPair(indicator.front(), m_columns.Integer(m_values[n]));
        }
    }

    // Adds the links of the row fetched last, for an object of the operation
    // category: the first template of each operation type stays.
    void AddLinks(int category, std::map<OperationType, std::int32_t>& links) const
    {
        ForEachPair([&](wchar_t indicator, std::int32_t templateKey) {
            const OperationType type = CVqlTemplateCom_Helpers::MakeOperationType(indicator, category);
            if (type != OperationType::Unknown)
                links.emplace(type, templateKey);
        });
    }

private:
    MetaBoundColumns& m_columns;
    std::vector<std::size_t> m_indicators;
    std::vector<std::size_t> m_values;
};

}  // namespace Orvalin
