#pragma once
// Entities mapped by property name declare a static table of their
// properties: name, kind, how to read and write the value and, for the
// ERP's wide records, whether the column may be missing in an older
// database and the value it then keeps. The generic data-access code, the
// JSON mapper and the XML bindings all walk the same table.
//
//   struct TVendedor {
//       int CODVEND = 0;
//       std::string NOME;
//       Decimal COMISSAO{0, 2};
//       static const PropertyTable& Properties();
//   };
//
//   const PropertyTable& TVendedor::Properties() {
//       static const EntityTable<TVendedor> table("TVendedor", {
//           Prop<&TVendedor::CODVEND>("CODVEND"),
//           Prop<&TVendedor::NOME>("NOME"),
//           Prop<&TVendedor::COMISSAO>("COMISSAO").Optional().Default(Decimal{500, 2}),
//       });
//       return table;
//   }
//
// One column is one line. The kind follows from the member's type:
// std::string text, int integer, int64_t int64, double float, Decimal
// decimal/currency (kept at the member's scale, four places when it has
// none), bool boolean, DateTime date-time,
// std::vector<std::string> text list, std::vector<double> number list,
// std::unique_ptr<U> object,
// std::vector<U> or std::vector<std::unique_ptr<U>> object list (U with a
// table of its own). Getter/setter pairs use PropFn<&T::Get, &T::Set>.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/database/sql_query.h"
#include "foundation/util/date_time.h"

namespace foundation {

// The value of a property as read or written by name (the "variant").
using PropertyValue = SqlValue;

enum class PropertyKind { Text, Integer, Int64, Float, Decimal, Boolean, DateTime, TextList, FloatList, Object, ObjectList };

const char* PropertyKindName(PropertyKind kind);

class PropertyTable;

// One property. The function pointers take the entity as void*: the
// typed helpers below make them, so callers never cast by hand.
struct PropertyInfo {
    std::string name;
    PropertyKind kind = PropertyKind::Text;
    bool optional = false;     // a column that an older database may lack: reads keep the value
    bool has_default = false;  // a value that ApplyDefaults sets
    PropertyValue default_value;

    PropertyValue (*get)(const void* entity) = nullptr;
    // Converts and stores the value; false when it does not fit the property.
    bool (*set)(void* entity, const PropertyValue& value) = nullptr;  // null: read-only

    // Object and object list: the element's table.
    const PropertyTable& (*element_table)() = nullptr;
    void* (*object)(void* entity) = nullptr;         // the held object, or null
    void* (*create_object)(void* entity) = nullptr;  // stores a new element and returns it
    // Object list and text list.
    size_t (*count)(const void* entity) = nullptr;
    void* (*item)(void* entity, size_t index) = nullptr;  // object list element
    void* (*append)(void* entity) = nullptr;              // appends a new element and returns it
    std::vector<std::string>* (*text_list)(void* entity) = nullptr;
    std::vector<double>* (*float_list)(void* entity) = nullptr;  // number list

    bool writable() const { return set != nullptr; }

    // Chained settings of a table line.
    PropertyInfo&& Optional() && {
        optional = true;
        return std::move(*this);
    }
    template <class V>
    PropertyInfo&& Default(V value) && {
        has_default = true;
        default_value = ToPropertyValue(value);
        return std::move(*this);
    }

    static PropertyValue ToPropertyValue(const PropertyValue& v) { return v; }
    static PropertyValue ToPropertyValue(const char* v) { return SqlValue::Text(v); }
    static PropertyValue ToPropertyValue(const std::string& v) { return SqlValue::Text(v); }
    static PropertyValue ToPropertyValue(bool v) { return SqlValue::Boolean(v); }
    static PropertyValue ToPropertyValue(int v) { return SqlValue::Integer(v); }
    static PropertyValue ToPropertyValue(int64_t v) { return SqlValue::Integer(v); }
    static PropertyValue ToPropertyValue(double v) { return SqlValue::Double(v); }
    static PropertyValue ToPropertyValue(Decimal v) { return SqlValue::Dec(v); }
    static PropertyValue ToPropertyValue(DateTime v) { return SqlValue::Date(v); }
};

// The properties of one class, in declaration order.
class PropertyTable {
public:
    PropertyTable(std::string class_name, std::vector<PropertyInfo> properties);
    PropertyTable(const PropertyTable&) = delete;
    PropertyTable& operator=(const PropertyTable&) = delete;

    const std::string& class_name() const { return class_name_; }
    const std::vector<PropertyInfo>& properties() const { return properties_; }
    // By name, without regard to case; null when the class has none of that name.
    const PropertyInfo* Find(std::string_view name) const;
    // Never the same for two tables of one process, even when one table is
    // freed and another made at its address: the key of what is worked out
    // once per table elsewhere (a statement's column of each property).
    uint64_t id() const { return id_; }

    // Makes and frees an instance (for mappers that build elements by table).
    void* (*create)() = nullptr;
    void (*destroy)(void*) = nullptr;

private:
    std::string class_name_;
    std::vector<PropertyInfo> properties_;
    std::unordered_map<std::string, size_t> index_;  // upper-cased names
    uint64_t id_;
};

// ---- reading and writing by name (the untyped core) ----

// The value of the named property: text, integer, float, decimal, boolean
// or date-time (a null date gives NULL); NULL for a missing property, an
// object or a list. A text list gives its lines joined with "\r\n".
PropertyValue GetProperty(const PropertyTable& table, const void* entity, std::string_view name);
// Sets the named property from the value, converting it as the property
// needs (text "12" to an integer, and so on); NULL clears it. Returns false,
// without raising, when there is no such writable scalar property or the
// value does not convert (a number beyond what an integer property holds
// included).
bool SetProperty(const PropertyTable& table, void* entity, std::string_view name, const PropertyValue& value);
// Sets every property that declares a default.
void ApplyDefaults(const PropertyTable& table, void* entity);

// ---- typed front ----

template <class T>
PropertyValue GetProperty(const T& entity, std::string_view name) {
    return GetProperty(T::Properties(), &entity, name);
}
template <class T>
bool SetProperty(T& entity, std::string_view name, const PropertyValue& value) {
    return SetProperty(T::Properties(), &entity, name, value);
}
template <class T>
void ApplyDefaults(T& entity) {
    ApplyDefaults(T::Properties(), &entity);
}

// ---- building table lines ----

namespace property_detail {

template <class M>
struct MemberPointer;
template <class C, class V>
struct MemberPointer<V C::*> {
    using Class = C;
    using Value = V;
};

template <class T>
struct IsUniquePtr : std::false_type {};
template <class U>
struct IsUniquePtr<std::unique_ptr<U>> : std::true_type {
    using Element = U;
};

template <class T>
struct IsVector : std::false_type {};
template <class U>
struct IsVector<std::vector<U>> : std::true_type {
    using Element = U;
};

template <class V>
constexpr PropertyKind ScalarKind() {
    if constexpr (std::is_same_v<V, std::string>) return PropertyKind::Text;
    else if constexpr (std::is_same_v<V, bool>) return PropertyKind::Boolean;
    else if constexpr (std::is_same_v<V, int64_t> || std::is_same_v<V, long long>) return PropertyKind::Int64;
    else if constexpr (std::is_integral_v<V>) return PropertyKind::Integer;
    else if constexpr (std::is_floating_point_v<V>) return PropertyKind::Float;
    else if constexpr (std::is_same_v<V, Decimal>) return PropertyKind::Decimal;
    else if constexpr (std::is_same_v<V, DateTime>) return PropertyKind::DateTime;
    else static_assert(sizeof(V) == 0, "no property kind for this member type");
}

// Scalar conversions shared by members and getter/setter pairs.
PropertyValue FromText(const std::string& v);
PropertyValue FromInt(int64_t v);
PropertyValue FromFloat(double v);
PropertyValue FromDecimal(const Decimal& v);
PropertyValue FromBool(bool v);
PropertyValue FromDate(const DateTime& v);
bool ToText(const PropertyValue& v, std::string& out);
bool ToInt64(const PropertyValue& v, int64_t& out);
bool ToFloat(const PropertyValue& v, double& out);
bool ToDecimal(const PropertyValue& v, Decimal& out);
bool ToBool(const PropertyValue& v, bool& out);
bool ToDate(const PropertyValue& v, DateTime& out);
std::string JoinLines(const std::vector<std::string>& lines);
std::vector<std::string> SplitLines(const std::string& text);

template <class V>
PropertyValue Read(const V& v) {
    constexpr PropertyKind kind = ScalarKind<V>();
    if constexpr (kind == PropertyKind::Text) return FromText(v);
    else if constexpr (kind == PropertyKind::Boolean) return FromBool(v);
    else if constexpr (kind == PropertyKind::Integer || kind == PropertyKind::Int64) return FromInt(static_cast<int64_t>(v));
    else if constexpr (kind == PropertyKind::Float) return FromFloat(static_cast<double>(v));
    else if constexpr (kind == PropertyKind::Decimal) return FromDecimal(v);
    else return FromDate(v);
}

template <class V>
bool Write(V& target, const PropertyValue& value) {
    constexpr PropertyKind kind = ScalarKind<V>();
    if constexpr (kind == PropertyKind::Text) return ToText(value, target);
    else if constexpr (kind == PropertyKind::Boolean) return ToBool(value, target);
    else if constexpr (kind == PropertyKind::Integer || kind == PropertyKind::Int64) {
        int64_t i = 0;
        if (!ToInt64(value, i)) return false;
        // A byte field takes the low 8 bits of its value, as the ERP's own
        // reader gives it; any other number the member cannot hold is
        // refused, never wrapped.
        if constexpr (!std::is_same_v<V, uint8_t>) {
            if (!std::in_range<V>(i)) return false;
        }
        target = static_cast<V>(i);
        return true;
    } else if constexpr (kind == PropertyKind::Float) {
        double d = 0;
        if (!ToFloat(value, d)) return false;
        target = static_cast<V>(d);
        return true;
    } else if constexpr (kind == PropertyKind::Decimal) return ToDecimal(value, target);
    else return ToDate(value, target);
}

template <class E>
const PropertyTable& TableOf() {
    return E::Properties();
}

}  // namespace property_detail

// A line for a data member.
template <auto Member>
PropertyInfo Prop(std::string name) {
    using Traits = property_detail::MemberPointer<decltype(Member)>;
    using C = typename Traits::Class;
    using V = typename Traits::Value;
    PropertyInfo p;
    p.name = std::move(name);
    if constexpr (std::is_same_v<V, std::vector<std::string>>) {
        p.kind = PropertyKind::TextList;
        p.get = [](const void* e) { return property_detail::FromText(property_detail::JoinLines(static_cast<const C*>(e)->*Member)); };
        p.set = [](void* e, const PropertyValue& v) {
            std::string text;
            if (!property_detail::ToText(v, text)) return false;
            static_cast<C*>(e)->*Member = property_detail::SplitLines(text);
            return true;
        };
        p.count = [](const void* e) { return (static_cast<const C*>(e)->*Member).size(); };
        p.text_list = [](void* e) { return &(static_cast<C*>(e)->*Member); };
    } else if constexpr (std::is_same_v<V, std::vector<double>>) {
        p.kind = PropertyKind::FloatList;
        p.get = [](const void*) { return PropertyValue(); };
        p.count = [](const void* e) { return (static_cast<const C*>(e)->*Member).size(); };
        p.float_list = [](void* e) { return &(static_cast<C*>(e)->*Member); };
    } else if constexpr (property_detail::IsUniquePtr<V>::value) {
        using U = typename property_detail::IsUniquePtr<V>::Element;
        p.kind = PropertyKind::Object;
        p.get = [](const void*) { return PropertyValue(); };
        p.element_table = &property_detail::TableOf<U>;
        p.object = [](void* e) -> void* { return (static_cast<C*>(e)->*Member).get(); };
        p.create_object = [](void* e) -> void* {
            auto& holder = static_cast<C*>(e)->*Member;
            holder = std::make_unique<U>();
            return holder.get();
        };
    } else if constexpr (property_detail::IsVector<V>::value) {
        using Item = typename property_detail::IsVector<V>::Element;
        p.kind = PropertyKind::ObjectList;
        p.get = [](const void*) { return PropertyValue(); };
        p.count = [](const void* e) { return (static_cast<const C*>(e)->*Member).size(); };
        if constexpr (property_detail::IsUniquePtr<Item>::value) {
            using U = typename property_detail::IsUniquePtr<Item>::Element;
            p.element_table = &property_detail::TableOf<U>;
            p.item = [](void* e, size_t i) -> void* { return (static_cast<C*>(e)->*Member).at(i).get(); };
            p.append = [](void* e) -> void* {
                auto& list = static_cast<C*>(e)->*Member;
                list.push_back(std::make_unique<U>());
                return list.back().get();
            };
        } else {
            p.element_table = &property_detail::TableOf<Item>;
            p.item = [](void* e, size_t i) -> void* { return &(static_cast<C*>(e)->*Member).at(i); };
            p.append = [](void* e) -> void* {
                auto& list = static_cast<C*>(e)->*Member;
                list.emplace_back();
                return &list.back();
            };
        }
    } else {
        p.kind = property_detail::ScalarKind<V>();
        p.get = [](const void* e) { return property_detail::Read(static_cast<const C*>(e)->*Member); };
        p.set = [](void* e, const PropertyValue& v) { return property_detail::Write(static_cast<C*>(e)->*Member, v); };
    }
    return p;
}

// A line for a getter and a setter (pass nullptr as Setter for a read-only property).
template <auto Getter, auto Setter>
PropertyInfo PropFn(std::string name) {
    using Traits = property_detail::MemberPointer<decltype(Getter)>;
    using C = typename Traits::Class;
    using V = std::decay_t<decltype((std::declval<const C&>().*Getter)())>;
    PropertyInfo p;
    p.name = std::move(name);
    p.kind = property_detail::ScalarKind<V>();
    p.get = [](const void* e) { return property_detail::Read<V>((static_cast<const C*>(e)->*Getter)()); };
    if constexpr (!std::is_same_v<decltype(Setter), std::nullptr_t>) {
        p.set = [](void* e, const PropertyValue& v) {
            V value{};
            if (!property_detail::Write(value, v)) return false;
            (static_cast<C*>(e)->*Setter)(value);
            return true;
        };
    }
    return p;
}

// The table of an entity class T: create and destroy make instances of T.
template <class T>
class EntityTable : public PropertyTable {
public:
    EntityTable(std::string class_name, std::vector<PropertyInfo> properties)
        : PropertyTable(std::move(class_name), std::move(properties)) {
        create = []() -> void* { return new T(); };
        destroy = [](void* p) { delete static_cast<T*>(p); };
    }
};

}  // namespace foundation
