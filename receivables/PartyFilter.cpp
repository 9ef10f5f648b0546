/*
 * Adds a counterparty search to a panel's filter text; a blank name leaves that text unchanged.
 */
#include "PartyFilter.h"

#include "frame/RTFunData.h"
#include "text/text.h"

std::string PartyFilter(const std::string& panel, const std::string& nameField, const std::string& name)
{
    const std::string trimmed = text::trim(name);
    if (trimmed.empty())
        return panel;
    const std::string pattern = QuotedStr("%" + trimmed + "%");
    const std::string byName = nameField + " like " + pattern + " or KHZJM like " + pattern;
    if (panel.empty())
        return byName;
    // Without the brackets "and" binds first, and a KHZJM match would ignore the panel's
    // condition.
    return panel + " and (" + byName + ")";
}
