/*
 * Finds, reads and writes entity properties by name at run time, through a table of function
 * pointers. GetProperty and SetProperty look up the line and call its get or set, which the
 * header's templates build on the From and To conversions here. A conversion answers false for a
 * value that does not fit, and SetProperty turns exceptions into false as well.
 */
#include "foundation/database/property_table.h"

#include <atomic>
#include <cctype>

#include "foundation/util/errors.h"

namespace foundation {
namespace {

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Text and number lists pass too; a number list made by Prop then reads as NULL and, having no
// set, refuses writes.
bool IsScalar(PropertyKind kind) {
    return kind != PropertyKind::Object && kind != PropertyKind::ObjectList;
}

}  // namespace

const char* PropertyKindName(PropertyKind kind) {
    switch (kind) {
        case PropertyKind::Text: return "text";
        case PropertyKind::Integer: return "integer";
        case PropertyKind::Int64: return "int64";
        case PropertyKind::Float: return "float";
        case PropertyKind::Decimal: return "decimal";
        case PropertyKind::Boolean: return "boolean";
        case PropertyKind::DateTime: return "date-time";
        case PropertyKind::TextList: return "text list";
        case PropertyKind::FloatList: return "number list";
        case PropertyKind::Object: return "object";
        case PropertyKind::ObjectList: return "object list";
    }
    return "?";
}

PropertyTable::PropertyTable(std::string class_name, std::vector<PropertyInfo> properties)
    : class_name_(std::move(class_name)), properties_(std::move(properties)) {
    // Atomic, because tables may be made on several threads at once; ids start at 1.
    static std::atomic<uint64_t> last_id{0};
    id_ = ++last_id;
    for (size_t i = 0; i < properties_.size(); ++i) index_.emplace(Upper(properties_[i].name), i);  // first wins
}

const PropertyInfo* PropertyTable::Find(std::string_view name) const {
    auto it = index_.find(Upper(name));
    // The pointer leads into properties_, which does not change after construction, so it holds as
    // long as the table does.
    return it == index_.end() ? nullptr : &properties_[it->second];
}

PropertyValue GetProperty(const PropertyTable& table, const void* entity, std::string_view name) {
    if (!entity) return {};
    const PropertyInfo* p = table.Find(name);
    if (!p || !IsScalar(p->kind) || !p->get) return {};
    return p->get(entity);
}

bool SetProperty(const PropertyTable& table, void* entity, std::string_view name, const PropertyValue& value) {
    if (!entity) return false;
    const PropertyInfo* p = table.Find(name);
    if (!p || !IsScalar(p->kind) || !p->set) return false;
    // Catches more than Erro, since a setter given to PropFn may raise errors of its own.
    try {
        return p->set(entity, value);
    } catch (const std::exception&) {
        return false;
    }
}

void ApplyDefaults(const PropertyTable& table, void* entity) {
    for (const auto& p : table.properties()) {
        // A false result is ignored here, and unlike in SetProperty an exception goes on to the
        // caller.
        if (p.has_default && p.set) p.set(entity, p.default_value);
    }
}

namespace property_detail {

PropertyValue FromText(const std::string& v) { return SqlValue::Text(v); }
PropertyValue FromInt(int64_t v) { return SqlValue::Integer(v); }
PropertyValue FromFloat(double v) { return SqlValue::Double(v); }
PropertyValue FromDecimal(const Decimal& v) { return SqlValue::Dec(v); }
PropertyValue FromBool(bool v) { return SqlValue::Boolean(v); }
PropertyValue FromDate(const DateTime& v) { return SqlValue::Date(v); }

bool ToText(const PropertyValue& v, std::string& out) {
    out = v.AsString();
    return true;
}

bool ToInt64(const PropertyValue& v, int64_t& out) {
    try {
        // The assignment happens only once the conversion has succeeded, so a refused value leaves
        // out as it was.
        out = v.AsInt64();
        return true;
    } catch (const Erro&) {
        return false;
    }
}

bool ToFloat(const PropertyValue& v, double& out) {
    try {
        out = v.AsFloat();
        return true;
    } catch (const Erro&) {
        return false;
    }
}

bool ToDecimal(const PropertyValue& v, Decimal& out) {
    // The member's own scale; without one, four places (as a currency).
    int scale = out.scale > 0 ? out.scale : 4;
    try {
        out = v.AsDecimal(scale);
        return true;
    } catch (const Erro&) {
        return false;
    }
}

bool ToBool(const PropertyValue& v, bool& out) {
    // Text must read TRUE, FALSE, 1 or 0, in any case; "S", for one, is refused and out keeps its
    // value.
    if (v.kind() == SqlValue::Kind::Text || v.kind() == SqlValue::Kind::Blob) {
        std::string t = Upper(v.AsString());
        if (t == "TRUE" || t == "1") out = true;
        else if (t == "FALSE" || t == "0") out = false;
        else return false;
        return true;
    }
    if (v.kind() == SqlValue::Kind::DateTime) return false;
    out = v.AsBoolean();
    return true;
}

bool ToDate(const PropertyValue& v, DateTime& out) {
    try {
        out = v.AsDateTime();
        return true;
    } catch (const Erro&) {
        return false;
    }
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    // The last line gets its break too: A and B give "A\r\nB\r\n", which SplitLines turns back
    // into two lines, not three.
    for (const auto& l : lines) text += l + "\r\n";
    return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find_first_of("\r\n", i);
        if (end == std::string::npos) {
            lines.push_back(text.substr(i));
            break;
        }
        lines.push_back(text.substr(i, end - i));
        // A CR LF pair counts as one break, a lone CR or LF also as one: "A\r\n\r\nB" gives "A",
        // an empty line and "B".
        i = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

}  // namespace property_detail
}  // namespace foundation
