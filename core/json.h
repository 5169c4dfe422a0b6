// The one JSON value of the system: a strict reader of UTF-8 text and a compact writer
// whose bytes are equal for equal documents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/utf8.h"

namespace korvel {

class Json;

// Members of a JSON object, unique and kept in byte order of their keys.
class JsonObject {
public:
    using value_type = std::pair<std::string, Json>;
    using Storage = std::vector<value_type>;
    using iterator = Storage::iterator;
    using const_iterator = Storage::const_iterator;

    JsonObject() = default;
    JsonObject(std::initializer_list<value_type> members);

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;
    std::size_t size() const;
    bool empty() const;

    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;
    bool contains(std::string_view key) const;
    std::size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }

    // Inserts a null member when absent.
    Json& operator[](std::string_view key);
    // Inserts or replaces; returns the member.
    Json& insert_or_assign(std::string key, Json value);
    std::size_t erase(std::string_view key);
    iterator erase(const_iterator position);
    void clear();

    bool operator==(const JsonObject& other) const;

private:
    friend class JsonParser;
    Storage members_;
};

class Json {
public:
    enum class Kind : std::uint8_t { Null = 0, Bool = 1, Int = 2, Number = 3, String = 4, Array = 5, Object = 6 };
    using Array = std::vector<Json>;
    using Object = JsonObject;

    Json() noexcept : kind_(Kind::Null), int_(0) {}
    Json(std::nullptr_t) noexcept : Json() {}
    Json(bool value) noexcept : kind_(Kind::Bool), bool_(value) {}
    Json(std::int64_t value) noexcept : kind_(Kind::Int), int_(value) {}
    Json(int value) noexcept : Json(static_cast<std::int64_t>(value)) {}
    Json(double value) noexcept : kind_(Kind::Number), number_(value) {}
    Json(std::string value);
    Json(std::string_view value) : Json(std::string(value)) {}
    Json(const char* value) : Json(std::string(value)) {}
    Json(Array value);
    Json(Object value);
    Json(std::initializer_list<Object::value_type> members) : Json(Object(members)) {}

    Json(const Json& other);
    Json(Json&& other) noexcept;
    Json& operator=(const Json& other);
    Json& operator=(Json&& other) noexcept;
    ~Json() {
        if (ownsMemory()) release();
    }

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }

    static Json parse(std::string_view text);
    static Json parseFrame(std::string_view text);
    std::string dump() const;
    void write(std::string& out) const;

    bool asBool() const;
    std::int64_t asInt() const;
    double asNumber() const;
    const std::string& asString() const;
    std::string& asString();
    const Array& asArray() const;
    Array& asArray();
    const Object& asObject() const;
    Object& asObject();

    const Json& at(std::string_view key) const;
    Json& at(std::string_view key);
    bool contains(std::string_view key) const;
    bool getBool(std::string_view key, bool fallback) const;
    std::int64_t getInt(std::string_view key, std::int64_t fallback) const;
    std::string getString(std::string_view key, std::string_view fallback) const;
    Json& member(std::string_view key);
    void push(Json value);

    bool operator==(const Json& other) const;

private:
    friend class JsonParser;
    // Strings, arrays and objects hold the highest tags.
    bool ownsMemory() const { return kind_ >= Kind::String; }
    // Frees the payload of a string, array or object; the kind is left as it was.
    void release() noexcept;
    void destroy() noexcept;
    void copyFrom(const Json& other);
    void moveFrom(Json&& other) noexcept;

    Kind kind_;
    union {
        bool bool_;
        std::int64_t int_;
        double number_;
        std::string string_;
        Array array_;
        Object object_;
    };
};

// Reads one document of at most `limit` bytes; `sizeMessage` is the failure for oversized
// or non-UTF-8 text.
Json parseJson(std::string_view text, std::size_t limit, const char* sizeMessage);

void writeJsonString(std::string& out, std::string_view bytes);

inline JsonObject::iterator JsonObject::begin() { return members_.begin(); }
inline JsonObject::iterator JsonObject::end() { return members_.end(); }
inline JsonObject::const_iterator JsonObject::begin() const { return members_.begin(); }
inline JsonObject::const_iterator JsonObject::end() const { return members_.end(); }
inline std::size_t JsonObject::size() const { return members_.size(); }
inline bool JsonObject::empty() const { return members_.empty(); }
inline bool JsonObject::contains(std::string_view key) const { return find(key) != end(); }
inline JsonObject::iterator JsonObject::erase(const_iterator position) { return members_.erase(position); }
inline void JsonObject::clear() { members_.clear(); }

[[noreturn]] void jsonError(const std::string& message);

}  // namespace korvel
