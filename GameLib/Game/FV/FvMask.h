/*
 * Sets, clears and tests bits in an integer mask; flags are cast to the mask's type first, so bits
 * beyond a narrower mask's width are dropped.
 */
#pragma once
// Bit-mask helpers for rule flags: FvMask::Add(mask, flags), Del, HasAny.

struct FvMask {
    template<typename MaskT, typename FlagT>
    static void Add(MaskT& mask, FlagT flags)
    {
        mask = static_cast<MaskT>(mask | static_cast<MaskT>(flags));
    }
    template<typename MaskT, typename FlagT>
    static void Del(MaskT& mask, FlagT flags)
    {
        mask = static_cast<MaskT>(mask & ~static_cast<MaskT>(flags));
    }
    template<typename MaskT, typename FlagT>
    static bool HasAny(MaskT mask, FlagT flags)
    {
        return (mask & static_cast<MaskT>(flags)) != 0;
    }
};
