# Turns a SQL file into a C++ source holding its text.
file(READ ${INPUT} content)
file(WRITE ${OUTPUT} "// Generated from ${NAME}.sql\n#include <string_view>\nnamespace database {\nextern const std::string_view ${NAME}Sql = R\"MILLSQL(${content})MILLSQL\";\n}\n")
