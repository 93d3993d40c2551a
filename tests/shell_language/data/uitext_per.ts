<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa" sourcelanguage="en">
<context>
    <name>CMsgBoxDlg</name>
    <message>
        <source>ERROR</source>
        <translation>خطا</translation>
    </message>
</context>
</TS>
