<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>GetKeyboardDataProgress</name>
    <message>
        <source>键盘数据读取中</source>
        <translation>键盘数据读取中</translation>
    </message>
</context>
<context>
    <name>PopWindow</name>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>SendDataProgress</name>
    <message>
        <source>配置下发超时，请稍后重试！</source>
        <translation>配置下发超时，请稍后重试！</translation>
    </message>
</context>
</TS>
