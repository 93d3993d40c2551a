<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>CFormatDlg</name>
    <message>
        <location filename="../../foundation/controls/ui/CFormatDlg.ui"/>
        <source>Format</source>
        <translation>フォーマット</translation>
    </message>
</context>
<context>
    <name>CMsgBoxDlg</name>
    <message>
        <location filename="../../foundation/controls/ui/CMsgBoxDlg.ui"/>
        <source>ERROR</source>
        <translation>エラー</translation>
    </message>
    <message>
        <location filename="../../foundation/controls/ui/CMsgBoxDlg.ui"/>
        <source>Detail</source>
        <translation>詳細</translation>
    </message>
    <message>
        <location filename="../../foundation/controls/ui/CMsgBoxDlg.ui"/>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
    <message>
        <location filename="../../foundation/controls/ui/CMsgBoxDlg.ui"/>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <location filename="../../foundation/controls/ui/CMsgBoxDlg.cpp"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ProgramRibbon</name>
    <message>
        <location filename="../../shell/ribbon/ui/ProgramRibbon.cpp"/>
        <source>Style</source>
        <translation>スタイル</translation>
    </message>
    <message>
        <location filename="../../shell/ribbon/ui/ProgramRibbon.cpp"/>
        <source>Width</source>
        <translation>太さ</translation>
    </message>
</context>
<context>
    <name>WorkspacePanes</name>
    <message>
        <location filename="../../shell/ribbon/ui/WorkspacePanes.cpp"/>
        <source>Preview / Fields</source>
        <translation>プレビュー / フィールド</translation>
    </message>
</context>
</TS>
