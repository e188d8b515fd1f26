Set-Alias ll Get-ChildItem
Set-Alias g git
