// A loadable module that carries no translation, for the language pack's refusal test.
extern "C" int kalvioEmptyModule()
{
    return 0;
}
