<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>CMsgBoxDlg</name>
    <message>
        <source>ERROR</source>
        <translation>ERREUR</translation>
    </message>
</context>
</TS>
