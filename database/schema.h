// Creating a mill database and filling it with demo data.
#pragma once

#include "data/connection.h"

namespace database {

// The schema's statements, as the embedded engine takes them.
std::string_view schemaText();
// True when the database holds no table yet.
bool isEmpty(data::Connection& c);
// Creates every table and index; refuses a database that holds tables.
void createSchema(data::Connection& c);
// Fills a new database with catalogs, custom lists, production orders,
// deliveries and warehouse movements for trying the system out.
void loadDemoData(data::Connection& c);

}  // namespace database
