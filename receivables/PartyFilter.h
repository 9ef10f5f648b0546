// The filter of the lists that match a counterparty by its name or its
// pinyin initials (KHZJM) beside the conditions of their filter panel.
#pragma once

#include <string>

// "<nameField> like '%name%' or KHZJM like '%name%'" for the trimmed name;
// joined to the panel's condition as "panel and (...)"; the one present
// when only one is; "" when neither is.
std::string PartyFilter(const std::string& panel, const std::string& nameField, const std::string& name);
