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

PosScreens::ReceiptOutputFactory &PosScreens::receiptOutputFactory()
{
    static ReceiptOutputFactory factory;
    return factory;
}
