#pragma once
// The visitor hook through which renderers and tools dispatch on the element
// class. A visitor derives from BaseVisitor and from one Visitor<T, void> per
// element class it handles; an element's Accept calls Visit only when the
// visitor handles the exact class that implements Accept (there is no
// fallback to a base class's visitor).

class BaseVisitor {
public:
    virtual ~BaseVisitor() = default;
};

template <class T, typename R = void>
class Visitor {
public:
    virtual ~Visitor() = default;
    virtual R Visit(T& visited) = 0;
};

template <typename R = void>
class BaseVisitable {
public:
    virtual ~BaseVisitable() = default;
    virtual R Accept(BaseVisitor& visitor) = 0;

protected:
    // The body of every Accept: visits `visited` as class T when the visitor
    // handles T.
    template <class T>
    static R AcceptImpl(T& visited, BaseVisitor& visitor)
    {
        if (auto* v = dynamic_cast<Visitor<T, R>*>(&visitor))
            return v->Visit(visited);
        return R();
    }
};
