#pragma once
// Root of the library's objects: class descriptors, reference counting and
// zero-filled release.
//
// Every class has one static descriptor (TClassInfo or a struct derived from
// it that adds class-level data such as sizes). A class declares it with
// MORVEL_CRYPT_CLASS(ThisClass, ParentClass) inside its body. A base class
// that adds class-level data first names its descriptor type:
//
//     struct TKindClassInfo : TProtectionClassInfo {
//         int32_t BlockSize = 0;
//         template <class T> static TKindClassInfo Describe(std::string_view name)
//         {
//             return {TProtectionClassInfo::Describe<T>(name), T::BlockSize()};
//         }
//     };
//     class TKind : public TProtection {
//     public:
//         using ClassInfoType = TKindClassInfo;    // before the macro
//         MORVEL_CRYPT_CLASS(TKind, TProtection)
//     public:
//         static int32_t BlockSize() { return 0; } // a "virtual" class function:
//         ...                                      // descendants hide it
//     };
//     class TKind_Example : public TKind {
//         MORVEL_CRYPT_CLASS(TKind_Example, TKind)  // leaves the access private
//     public:
//         static int32_t BlockSize() { return 16; }
//     };
//
// Describe<T> runs once per class, at the first call of T::StaticClass(), so
// static members that T declares (or hides) become the class's data.
//
// Objects live on the heap and are shared through TRef (intrusive count).
// There is no test for dangling references: ownership through TRef makes
// them impossible. Create objects with MakeCrypt<T>() or CreateObject(cls):
// both enter the class into the class list first, as every construction must.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

namespace morvel {

class TCryptObject;
struct TClassInfo;
using TCryptClass = const TClassInfo*;

struct TClassInfo {
    std::string_view Name;                // the class name, e.g. "TCipher_Blowfish"
    TCryptClass Parent = nullptr;         // none for TCryptObject
    TCryptObject* (*Factory)() = nullptr; // default construction; none when abstract

    // True for the class itself and every descendant of Base; false for none.
    bool InheritsFrom(TCryptClass base) const noexcept
    {
        for (TCryptClass c = this; c; c = c->Parent)
            if (c == base)
                return true;
        return false;
    }

    template <class T>
    static TClassInfo Describe(std::string_view name);
};

// Null-safe form of InheritsFrom.
inline bool ClassInheritsFrom(TCryptClass cls, TCryptClass base) noexcept
{
    return cls && cls->InheritsFrom(base);
}

#define MORVEL_CRYPT_CLASS(ThisClass, ParentClass)                                                                     \
public:                                                                                                                \
    using Inherited = ParentClass;                                                                                     \
    static const ClassInfoType* StaticClass() noexcept                                                                 \
    {                                                                                                                  \
        static const ClassInfoType info = ClassInfoType::Describe<ThisClass>(#ThisClass);                              \
        return &info;                                                                                                  \
    }                                                                                                                  \
    ::morvel::TCryptClass ClassType() const noexcept override                                                          \
    {                                                                                                                  \
        return StaticClass();                                                                                          \
    }                                                                                                                  \
                                                                                                                       \
private:

class TCryptObject {
public:
    using ClassInfoType = TClassInfo;
    using Inherited = void;
    static const TClassInfo* StaticClass() noexcept;
    virtual TCryptClass ClassType() const noexcept { return StaticClass(); }

    TCryptObject() noexcept = default;
    TCryptObject(const TCryptObject&) = delete;
    TCryptObject& operator=(const TCryptObject&) = delete;
    virtual ~TCryptObject() = default;

    // Returns the new count.
    int32_t AddRef() noexcept { return refCount_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // At a count of 0 or below the object is deleted; returns the new count.
    int32_t Release() noexcept;
    int32_t RefCount() const noexcept { return refCount_.load(std::memory_order_relaxed); }

    std::string_view ClassName() const noexcept { return ClassType()->Name; }
    bool InheritsFrom(TCryptClass base) const noexcept { return ClassType()->InheritsFrom(base); }

    // The whole instance is zero-filled before its memory is returned, so no
    // key material survives in freed memory.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t align);
    static void operator delete(void* p, std::size_t size) noexcept;
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept;

private:
    std::atomic<int32_t> refCount_{0};
};

// Intrusive shared reference: AddRef on taking, Release on letting go.
template <class T>
class TRef {
public:
    TRef() noexcept = default;
    TRef(std::nullptr_t) noexcept {}
    explicit TRef(T* p) noexcept : p_(p)
    {
        if (p_)
            p_->AddRef();
    }
    TRef(const TRef& other) noexcept : TRef(other.p_) {}
    TRef(TRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> TRef(const TRef<U>& other)
    noexcept : TRef(other.get()) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> TRef(TRef<U>&& other)
    noexcept : p_(other.detach()) {}
    ~TRef()
    {
        if (p_)
            p_->Release();
    }
    TRef& operator=(TRef other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    void reset(T* p = nullptr) noexcept { *this = TRef(p); }
    // Gives up the reference without releasing it.
    T* detach() noexcept { return std::exchange(p_, nullptr); }

    friend bool operator==(const TRef& a, const TRef& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const TRef& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

// Enters Class into the process-wide class list; EProtection code 2 when
// another class has the same identity (see crypto/registry.h).
void AddRegisteredClass(TCryptClass cls);

template <class T, class... Args>
TRef<T> MakeCrypt(Args&&... args)
{
    AddRegisteredClass(T::StaticClass());
    return TRef<T>(new T(std::forward<Args>(args)...));
}

// An instance of Class through its factory; none for none or an abstract class.
TRef<TCryptObject> CreateObject(TCryptClass cls);

template <class T>
TClassInfo TClassInfo::Describe(std::string_view name)
{
    TClassInfo info;
    info.Name = name;
    if constexpr (!std::is_void_v<typename T::Inherited>)
        info.Parent = T::Inherited::StaticClass();
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.Factory = []() -> TCryptObject* { return new T(); };
    return info;
}

} // namespace morvel
