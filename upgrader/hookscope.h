#ifndef GLIMMET_HOOKSCOPE_H
#define GLIMMET_HOOKSCOPE_H

// Puts a replacement behind one of the engine's hooks for as long as the
// scope lives and gives the old one back after. pfSwap installs a value and
// returns the one it replaced.
template <typename T, T (*pfSwap)(T)>
class THookScope
{
public:
    explicit THookScope(T value) : mOld(pfSwap(value)) {}
    ~THookScope() { pfSwap(mOld); }
    THookScope(const THookScope &) = delete;
    THookScope &operator=(const THookScope &) = delete;

private:
    T mOld;
};

#endif
