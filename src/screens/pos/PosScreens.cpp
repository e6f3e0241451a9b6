#include "screens/pos/PosScreens.h"

PosScreens::CashUpFactory &PosScreens::cashUpFactory()
{
    static CashUpFactory factory;
    return factory;
}

PosScreens::FloatCalculator &PosScreens::floatCalculator()
{
    static FloatCalculator calculator;
    return calculator;
}
